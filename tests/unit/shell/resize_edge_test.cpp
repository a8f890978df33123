/*
 * Checks which edge or corner of a window a point falls on, or none when it lies inside.
 */
#include "shell/resize_edge.hpp"

#include <gtest/gtest.h>

namespace mirzu::shell {
namespace {

TEST(ResizeEdgeAt, EdgesCornersAndInside) {
  constexpr double w = 1100, h = 700;
  struct Case {
    double x, y;
    std::optional<ResizeEdge> edge;
  };
  // The rows put the edge band at 8: y 7.9 is North and 8 is inside, while 692 (700 - 8) is South.
  // Corners reach 16 along an edge, so (15, 2) is NorthWest but (16, 2) is North.
  const Case cases[] = {
      {550, 0, ResizeEdge::North},
      {550, 7.9, ResizeEdge::North},
      {550, 8, std::nullopt},
      {550, 350, std::nullopt},
      {550, 699, ResizeEdge::South},
      {550, 692, ResizeEdge::South},
      {550, 691.9, std::nullopt},
      {0, 350, ResizeEdge::West},
      {1099, 350, ResizeEdge::East},
      {0, 0, ResizeEdge::NorthWest},
      {15, 2, ResizeEdge::NorthWest},
      {2, 15, ResizeEdge::NorthWest},
      {16, 2, ResizeEdge::North},
      {1099, 0, ResizeEdge::NorthEast},
      {1090, 3, ResizeEdge::NorthEast},
      {0, 699, ResizeEdge::SouthWest},
      {1099, 699, ResizeEdge::SouthEast},
      {1095, 690, ResizeEdge::SouthEast},
      {20, 20, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(resizeEdgeAt(c.x, c.y, w, h, kResizeFrame), c.edge) << c.x << "," << c.y;
}

}  // namespace
}  // namespace mirzu::shell

/*
 * Maps a point to the window edge or corner it resizes, testing corners before plain edges.
 */
#include "shell/resize_edge.hpp"

namespace mirzu::shell {

std::optional<ResizeEdge> resizeEdgeAt(double x, double y, double width, double height,
                                       const ResizeFrame& frame) {
  // With width 100 and thickness 8, x below 8 is near the left and x from 92 on is near the right.
  const bool nearLeft = x < frame.thickness;
  const bool nearRight = x >= width - frame.thickness;
  const bool nearTop = y < frame.thickness;
  const bool nearBottom = y >= height - frame.thickness;
  if (!nearLeft && !nearRight && !nearTop && !nearBottom) return std::nullopt;

  // Along an edge, the stretch next to a corner belongs to the corner.
  const bool left = x < frame.cornerLength;
  const bool right = x >= width - frame.cornerLength;
  const bool top = y < frame.cornerLength;
  const bool bottom = y >= height - frame.cornerLength;
  // In a 100 by 100 window with frame 8 and 16, (12, 3) is NorthWest, (20, 3) is North and (12,
  // 12) is nothing. In a window so small that corners overlap, the first match wins.
  if ((nearTop && left) || (nearLeft && top)) return ResizeEdge::NorthWest;
  if ((nearTop && right) || (nearRight && top)) return ResizeEdge::NorthEast;
  if ((nearBottom && left) || (nearLeft && bottom)) return ResizeEdge::SouthWest;
  if ((nearBottom && right) || (nearRight && bottom)) return ResizeEdge::SouthEast;
  if (nearTop) return ResizeEdge::North;
  if (nearBottom) return ResizeEdge::South;
  if (nearLeft) return ResizeEdge::West;
  return ResizeEdge::East;
}

}  // namespace mirzu::shell

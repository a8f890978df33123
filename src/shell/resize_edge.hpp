#pragma once

#include <optional>

namespace mirzu::shell {

enum class ResizeEdge { North, NorthEast, East, SouthEast, South, SouthWest, West, NorthWest };

struct ResizeFrame {
  double thickness;     // how far in from each edge a press resizes
  double cornerLength;  // how far along an edge from a corner a press takes the corner
};

// The frame of a window without system decorations: as thick as the system's resize frame at
// 96 DPI (sizing border and padding, 4 + 4 logical pixels).
inline constexpr ResizeFrame kResizeFrame{8.0, 16.0};

// The edge or corner that a point of the window's content (origin top left) resizes; nothing
// when the point lies further in than the frame.
std::optional<ResizeEdge> resizeEdgeAt(double x, double y, double width, double height,
                                       const ResizeFrame& frame);

}  // namespace mirzu::shell

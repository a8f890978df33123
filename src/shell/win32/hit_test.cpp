#include "shell/win32/hit_test.hpp"

#include <cstddef>

#include "platform/system_library_windows.hpp"
#include "shell/resize_edge.hpp"

namespace mirzu::shell::win32 {

namespace {

using GetSystemMetricsForDpiFunction = int WINAPI(int index, UINT dpi);

// The codes in the order of ResizeEdge: North, NorthEast, East, SouthEast, South, SouthWest, West,
// NorthWest.
constexpr LRESULT kEdgeCodes[] = {HTTOP,    HTTOPRIGHT,   HTRIGHT, HTBOTTOMRIGHT,
                                  HTBOTTOM, HTBOTTOMLEFT, HTLEFT,  HTTOPLEFT};

}  // namespace

int resizeFrameThickness(UINT dpi) {
  // Windows 10 1607 and later; before that the system metrics are those of 96 DPI, scaled.
  if (auto* forDpi = platform::systemFunction<GetSystemMetricsForDpiFunction>(
          L"user32.dll", "GetSystemMetricsForDpi")) {
    const int thickness = forDpi(SM_CXSIZEFRAME, dpi) + forDpi(SM_CXPADDEDBORDER, dpi);
    if (thickness > 0) return thickness;
  }
  return MulDiv(static_cast<int>(kResizeFrame.thickness), static_cast<int>(dpi), 96);
}

LRESULT hitTestCode(POINT inWindow, SIZE window, int thickness, bool resizableNow) {
  if (!resizableNow) return HTCLIENT;
  const double frame = thickness;
  // Corners reach along each edge twice as far as the frame is thick, as in the shared rule.
  const ResizeFrame resize{frame, frame * kResizeFrame.cornerLength / kResizeFrame.thickness};
  const auto edge = resizeEdgeAt(inWindow.x, inWindow.y, window.cx, window.cy, resize);
  return edge ? kEdgeCodes[static_cast<std::size_t>(*edge)] : HTCLIENT;
}

}  // namespace mirzu::shell::win32

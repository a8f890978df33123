#pragma once

#include <windows.h>

namespace mirzu::shell::win32 {

// The resize frame of a window without system decorations at `dpi`: as thick as the system's
// sizing border and padding at that DPI (8 pixels at 96 DPI).
int resizeFrameThickness(UINT dpi);

// The answer to WM_NCHITTEST for a point of the window (origin at its top-left corner, in
// pixels): a resize code along every edge and corner by the shared resize-edge rule, HTCLIENT
// everywhere else, so that the page gets the press. A window that cannot be resized now
// (not resizable, or maximized) has no frame.
LRESULT hitTestCode(POINT inWindow, SIZE window, int thickness, bool resizableNow);

}  // namespace mirzu::shell::win32

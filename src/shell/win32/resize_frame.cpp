/*
 * Keeps a ring-shaped popup over the main window's edges and turns presses on it into border
 * presses of the main window. create() registers the class and makes the window, and frameProc
 * ties the handle to its object while that call is still running. From then on the main window's
 * messages reach follow(), which hides, reshapes or moves the ring, while the ring's own mouse
 * messages reach handle(). The main window's hit test alone decides which edge or corner lies
 * under the pointer, for the cursor and the press alike.
 */
#include "shell/win32/resize_frame.hpp"

#include "platform/system_library_windows.hpp"
#include "shell/win32/hit_test.hpp"

namespace mirzu::shell::win32 {
namespace {

constexpr const wchar_t* kFrameClass = L"MirzuResizeFrame";
// Nearly clear: a fully clear layered window would let every press through.
constexpr BYTE kFrameAlpha = 1;

using GetDpiForWindowFunction = UINT WINAPI(HWND window);

// The function is looked up at run time because older Windows versions lack it; 96, the DPI of
// 100% scale, stands in when it is absent or returns 0.
UINT dpiOf(HWND window) {
  if (auto* forWindow =
          platform::systemFunction<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow")) {
    if (const UINT dpi = forWindow(window); dpi > 0) return dpi;
  }
  return 96;
}

// Null also serves handle() as the sign that a hit-test code is no resize edge or corner.
const wchar_t* cursorFor(LRESULT code) {
  switch (code) {
    case HTLEFT:
    case HTRIGHT:
      return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM:
      return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
      return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
      return IDC_SIZENESW;
    default:
      return nullptr;
  }
}

}  // namespace

std::expected<std::unique_ptr<ResizeFrame>, Failure> ResizeFrame::create(MainWindow& window,
                                                                         bool resizable) {
  WNDCLASSEXW frameClass{};
  frameClass.cbSize = sizeof frameClass;
  frameClass.lpfnWndProc = frameProc;
  frameClass.hInstance = GetModuleHandleW(nullptr);
  frameClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  frameClass.lpszClassName = kFrameClass;
  // The class outlives the frame that registered it, so a later frame finds it present and that is
  // no failure.
  if (!RegisterClassExW(&frameClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return failed(FailureCode::WindowUnavailable,
                  "the resize frame's class could not be registered (error " +
                      std::to_string(GetLastError()) + ")");

  std::unique_ptr<ResizeFrame> frame(new ResizeFrame(window, resizable));
  // Owned by the main window: always just above it, hidden with it, never in the taskbar, never
  // active.
  frame->frame_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kFrameClass,
                                  L"", WS_POPUP, 0, 0, 0, 0, window.handle(), nullptr,
                                  GetModuleHandleW(nullptr), frame.get());
  if (!frame->frame_)
    return failed(FailureCode::WindowUnavailable, "the resize frame could not be created (error " +
                                                      std::to_string(GetLastError()) + ")");
  // A layered window does not appear on screen until its attributes have been set.
  SetLayeredWindowAttributes(frame->frame_, 0, kFrameAlpha, LWA_ALPHA);
  frame->follow();
  return frame;
}

ResizeFrame::~ResizeFrame() {
  if (frame_) {
    // DestroyWindow sends messages to frameProc before it returns; with the pointer cleared they
    // go to the default handling and not to an object being destroyed.
    SetWindowLongPtrW(frame_, GWLP_USERDATA, 0);
    DestroyWindow(frame_);
  }
}

void ResizeFrame::windowMessage(UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_WINDOWPOSCHANGED:
    case WM_SIZE:
    case WM_DPICHANGED:
      follow();
      return;
    default:
      return;
  }
}

void ResizeFrame::follow() {
  HWND main = window_.handle();
  if (!frame_ || !main) return;
  // A maximized or minimized window has no edges to drag, so the ring is hidden and its shape left
  // as it was until the next time it is shown.
  const bool shown = resizable_ && IsWindowVisible(main) && !IsIconic(main) && !IsZoomed(main);
  if (!shown) {
    if (IsWindowVisible(frame_)) ShowWindow(frame_, SW_HIDE);
    return;
  }
  RECT bounds{};
  GetWindowRect(main, &bounds);
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  const int thickness = resizeFrameThickness(dpiOf(main));
  // A ring along the edges; the page inside it is not covered.
  HRGN ring = CreateRectRgn(0, 0, width, height);
  // Region coordinates count from the frame's own corner, not the screen's. For a window of 800 by
  // 600 and a thickness of 8, the hole runs from (8, 8) to (792, 592).
  HRGN inside = CreateRectRgn(thickness, thickness, width - thickness, height - thickness);
  CombineRgn(ring, ring, inside, RGN_DIFF);
  DeleteObject(inside);
  SetWindowRgn(frame_, ring, FALSE);  // the window owns the region from now on
  SetWindowPos(frame_, nullptr, bounds.left, bounds.top, width, height,
               SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_SHOWWINDOW);
}

LRESULT ResizeFrame::codeAtCursor() const {
  POINT cursor{};
  GetCursorPos(&cursor);
  return window_.hitTest(cursor);
}

LRESULT CALLBACK ResizeFrame::frameProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The creation parameter is the pointer create() passed. The handle is stored here because
    // handle() uses frame_ before CreateWindowExW has returned it.
    auto* self =
        static_cast<ResizeFrame*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->frame_ = frame;
    SetWindowLongPtrW(frame, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<ResizeFrame*>(GetWindowLongPtrW(frame, GWLP_USERDATA));
  // Covers messages that arrive before WM_NCCREATE and those sent after the destructor cleared the
  // pointer.
  if (!self) return DefWindowProcW(frame, message, wParam, lParam);
  return self->handle(message, wParam, lParam);
}

LRESULT ResizeFrame::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_SETCURSOR:
      if (const wchar_t* cursor = cursorFor(codeAtCursor())) {
        SetCursor(LoadCursorW(nullptr, cursor));
        // TRUE ends the cursor's handling; otherwise the default procedure would put the class
        // arrow back.
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN: {
      const LRESULT code = codeAtCursor();
      // A press where the main window reports no resize edge is swallowed.
      if (!cursorFor(code)) return 0;
      POINT cursor{};
      GetCursorPos(&cursor);
      // As a press on the main window's border: the system's resizing follows the pointer.
      ReleaseCapture();
      // The message carries screen coordinates as two signed 16-bit halves, so a pointer at x =
      // -100, on a monitor left of the primary one, travels as 0xFF9C.
      SendMessageW(window_.handle(), WM_NCLBUTTONDOWN, static_cast<WPARAM>(code),
                   MAKELPARAM(cursor.x, cursor.y));
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(frame_, message, wParam, lParam);
}

}  // namespace mirzu::shell::win32

#include "shell/win32/main_window.hpp"

#include <windowsx.h>

#include <cmath>
#include <vector>

#include "platform/icon_system.hpp"
#include "platform/system_library_windows.hpp"
#include "platform/wide_text_windows.hpp"
#include "shell/win32/hit_test.hpp"

namespace mirzu::shell::win32 {

namespace {

using GetDpiForWindowFunction = UINT WINAPI(HWND window);
using GetDpiForMonitorFunction = HRESULT WINAPI(HMONITOR monitor, int type, UINT* x, UINT* y);
using GetSystemMetricsForDpiFunction = int WINAPI(int index, UINT dpi);
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
constexpr UINT kBaseDpi = 96;
// Posted by beginMoveDrag: the move starts from the window's own loop, once whatever asked for it
// has returned.
constexpr UINT kBeginMoveMessage = WM_APP + 1;

// A popup with a sizing frame: no caption, no system title bar; the frame gives the system's
// resizing, snapping and the window animations. The boxes let the taskbar and the keyboard
// minimize and maximize it.
constexpr DWORD kStyle =
    WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;

int scaled(double logical, UINT dpi) {
  return static_cast<int>(std::lround(logical * dpi / kBaseDpi));
}

MONITORINFO monitorInfo(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  return info;
}

UINT monitorDpi(HMONITOR monitor) {
  UINT x = kBaseDpi, y = kBaseDpi;
  if (auto* forMonitor =
          platform::systemFunction<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor")) {
    if (SUCCEEDED(forMonitor(monitor, kEffectiveDpi, &x, &y)) && x > 0) return x;
  }
  return kBaseDpi;
}

// An icon metric at a DPI; before Windows 10 1607, the system's metric scaled from 96.
int iconSide(int metric, UINT dpi) {
  if (auto* forDpi = platform::systemFunction<GetSystemMetricsForDpiFunction>(
          L"user32.dll", "GetSystemMetricsForDpi")) {
    if (const int side = forDpi(metric, dpi); side > 0) return side;
  }
  return MulDiv(GetSystemMetrics(metric), static_cast<int>(dpi), static_cast<int>(kBaseDpi));
}

ATOM registerClass(WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = MainWindow::kClassName;
  const ATOM atom = RegisterClassExW(&windowClass);
  // A second window of the process finds the class already there.
  if (!atom && GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return 1;
  return atom;
}

std::string lastErrorText(const char* what) {
  return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

// Colour and mask bitmaps, deleted once the icon holds its own copies.
class IconBitmaps {
 public:
  explicit IconBitmaps(const config::RgbaImage& image) {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = static_cast<LONG>(image.width);
    header.bV5Height = -static_cast<LONG>(image.height);
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    colour_ = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                               &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (colour_ && bits) {
      auto* out = static_cast<std::uint8_t*>(bits);
      for (std::size_t at = 0; at + 3 < image.pixels.size(); at += 4) {
        out[at] = image.pixels[at + 2];
        out[at + 1] = image.pixels[at + 1];
        out[at + 2] = image.pixels[at];
        out[at + 3] = image.pixels[at + 3];
      }
    }
    // All zero: the alpha channel alone decides what shows.
    const std::vector<std::uint8_t> zeros(((image.width + 15) / 16) * 2 * image.height, 0);
    mask_ = CreateBitmap(static_cast<int>(image.width), static_cast<int>(image.height), 1, 1,
                         zeros.data());
  }
  ~IconBitmaps() {
    if (colour_) DeleteObject(colour_);
    if (mask_) DeleteObject(mask_);
  }
  IconBitmaps(const IconBitmaps&) = delete;
  IconBitmaps& operator=(const IconBitmaps&) = delete;

  HICON makeIcon() const {
    if (!colour_ || !mask_) return nullptr;
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour_;
    info.hbmMask = mask_;
    return CreateIconIndirect(&info);
  }

 private:
  HBITMAP colour_ = nullptr;
  HBITMAP mask_ = nullptr;
};

}  // namespace

MainWindow::MainWindow(const WindowPlan& plan, WindowId id, MainWindowEvents& events)
    : config_(*plan.config), id_(id), events_(events) {}

std::expected<std::unique_ptr<MainWindow>, Failure> MainWindow::create(const WindowPlan& plan,
                                                                       WindowId id,
                                                                       MainWindowEvents& events) {
  if (!registerClass(windowProc))
    return failed(FailureCode::WindowUnavailable, lastErrorText("RegisterClassExW"));
  std::unique_ptr<MainWindow> window(new MainWindow(plan, id, events));
  const config::WindowConfig& config = *plan.config;

  // The monitor the window opens on decides its pixel size: the primary one, as nothing places it
  // elsewhere.
  const HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  const UINT dpi = monitorDpi(monitor);
  const RECT work = monitorInfo(monitor).rcWork;
  // The content fills the whole window, so the window's size is the content's.
  const int width = scaled(config.width, dpi);
  const int height = scaled(config.height, dpi);
  int x = config.x ? work.left + scaled(*config.x, dpi) : CW_USEDEFAULT;
  int y = config.y ? work.top + scaled(*config.y, dpi) : CW_USEDEFAULT;
  if (config.center) {
    x = work.left + (work.right - work.left - width) / 2;
    y = work.top + (work.bottom - work.top - height) / 2;
  }

  const config::Rgba paper = config.backgroundColor.value_or(config::Rgba{255, 255, 255, 255});
  window->background_ = CreateSolidBrush(RGB(paper.red, paper.green, paper.blue));
  const std::wstring title = platform::toWide(config.title);
  DWORD style = kStyle;
  if (!config.resizable) style &= ~static_cast<DWORD>(WS_THICKFRAME | WS_MAXIMIZEBOX);
  if (!config.maximizable) style &= ~static_cast<DWORD>(WS_MAXIMIZEBOX);
  if (!config.minimizable) style &= ~static_cast<DWORD>(WS_MINIMIZEBOX);
  const DWORD extendedStyle = config.alwaysOnTop ? WS_EX_TOPMOST : 0;

  HWND handle = CreateWindowExW(extendedStyle, kClassName, title.c_str(), style, x, y, width,
                                height, nullptr, nullptr, GetModuleHandleW(nullptr), window.get());
  if (!handle) return failed(FailureCode::WindowUnavailable, lastErrorText("CreateWindowExW"));
  // The frame is gone from now on: make the system measure the window again.
  SetWindowPos(handle, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (plan.icon && plan.icon->width > 0 && plan.icon->height > 0) {
    window->fallbackIcon_ = plan.icon;
    window->setIcons(window->dpi());
  }
  return window;
}

MainWindow::~MainWindow() {
  // The content goes first: it lets go of what it made inside the window.
  content_.reset();
  if (window_) {
    // Destroyed by its owner: the window must not call back into a half-gone object.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (bigIcon_) DestroyIcon(bigIcon_);
  if (smallIcon_) DestroyIcon(smallIcon_);
  if (background_) DeleteObject(background_);
}

void MainWindow::setIcons(UINT dpi) {
  // The system draws the big icon in the task switcher and the taskbar, the small one in the
  // taskbar's buttons and the window menu; each wants an image made for its size.
  const auto load = [&](int metric) -> HICON {
    const int side = iconSide(metric, dpi);
    if (auto* own = static_cast<HICON>(LoadImageW(
            GetModuleHandleW(nullptr), MAKEINTRESOURCEW(platform::kApplicationIconResource),
            IMAGE_ICON, side, side, LR_DEFAULTCOLOR)))
      return own;
    const HICON made = IconBitmaps(*fallbackIcon_).makeIcon();
    if (!made) return nullptr;
    return static_cast<HICON>(CopyImage(made, IMAGE_ICON, side, side, LR_COPYDELETEORG));
  };
  const HICON big = load(SM_CXICON);
  const HICON small = load(SM_CXSMICON);
  if (!big || !small) {
    if (big) DestroyIcon(big);
    if (small) DestroyIcon(small);
    return;
  }
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  // The window holds the new ones now; the old ones can go.
  if (bigIcon_) DestroyIcon(bigIcon_);
  if (smallIcon_) DestroyIcon(smallIcon_);
  bigIcon_ = big;
  smallIcon_ = small;
}

void MainWindow::show() {
  // With its content in place the window knows the page's scale: a larger text scale grows the
  // default size (centred again where the configuration centres it) before the window shows.
  const WindowSizes sizes = currentSizes();
  RECT now{};
  GetWindowRect(window_, &now);
  if (sizes.width != now.right - now.left || sizes.height != now.bottom - now.top) {
    int x = now.left, y = now.top;
    if (config_.center) {
      const RECT work = monitorInfo(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST)).rcWork;
      x = work.left + (work.right - work.left - sizes.width) / 2;
      y = work.top + (work.bottom - work.top - sizes.height) / 2;
    }
    SetWindowPos(window_, nullptr, x, y, sizes.width, sizes.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (!config_.visible) return;
  int command = config_.focus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE;
  if (config_.maximized) command = SW_SHOWMAXIMIZED;
  ShowWindow(window_, command);
  UpdateWindow(window_);
}

UINT MainWindow::dpi() const {
  if (auto* forWindow =
          platform::systemFunction<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow")) {
    if (const UINT value = forWindow(window_); value > 0) return value;
  }
  return kBaseDpi;
}

LRESULT MainWindow::hitTest(POINT onScreen) const {
  RECT bounds{};
  GetWindowRect(window_, &bounds);
  const POINT inWindow{onScreen.x - bounds.left, onScreen.y - bounds.top};
  const SIZE size{bounds.right - bounds.left, bounds.bottom - bounds.top};
  return hitTestCode(inWindow, size, resizeFrameThickness(dpi()),
                     config_.resizable && !IsZoomed(window_));
}

WindowSizes MainWindow::currentSizes() const {
  const HMONITOR monitor = MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST);
  const double dpiScale = static_cast<double>(dpi()) / kBaseDpi;
  const double page = content_ ? content_->pageScale() : 0;
  // The text scale is what the page scale adds to the DPI's; the sizes grow by it in logical
  // pixels, bounded by the work area, and the DPI turns them into window pixels.
  const double textScale = page > 0 ? page / dpiScale : 1.0;
  const RECT work = monitorInfo(monitor).rcWork;
  const WorkArea area{static_cast<int>((work.right - work.left) / dpiScale),
                      static_cast<int>((work.bottom - work.top) / dpiScale)};
  const WindowSizes logical = scaledWindowSizes(config_, textScale, area);
  const auto toWindow = [&](std::optional<int> size) {
    return size ? std::optional<int>(scaled(*size, dpi())) : std::nullopt;
  };
  return WindowSizes{scaled(logical.width, dpi()), scaled(logical.height, dpi()),
                     toWindow(logical.minWidth),   toWindow(logical.minHeight),
                     toWindow(logical.maxWidth),   toWindow(logical.maxHeight)};
}

void MainWindow::keepLimits(MINMAXINFO& limits) const {
  const WindowSizes sizes = currentSizes();
  if (sizes.minWidth) limits.ptMinTrackSize.x = *sizes.minWidth;
  if (sizes.minHeight) limits.ptMinTrackSize.y = *sizes.minHeight;
  if (sizes.maxWidth) limits.ptMaxTrackSize.x = *sizes.maxWidth;
  if (sizes.maxHeight) limits.ptMaxTrackSize.y = *sizes.maxHeight;
  // Maximized, the window fills the work area of its monitor: the taskbar stays visible.
  const MONITORINFO monitor = monitorInfo(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST));
  limits.ptMaxPosition = {monitor.rcWork.left - monitor.rcMonitor.left,
                          monitor.rcWork.top - monitor.rcMonitor.top};
  limits.ptMaxSize = {monitor.rcWork.right - monitor.rcWork.left,
                      monitor.rcWork.bottom - monitor.rcWork.top};
}

LRESULT CALLBACK MainWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->handle(message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (content_) content_->windowMessage(message, wParam, lParam);
  switch (message) {
    case WM_NCCALCSIZE:
      // No system frame: the client area is the whole window.
      if (wParam) return 0;
      break;
    case WM_NCHITTEST:
      return hitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCACTIVATE:
      // Nothing of a system frame is drawn when the window loses or gains the focus.
      return TRUE;
    case WM_GETMINMAXINFO:
      keepLimits(*reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_DPICHANGED: {
      if (fallbackIcon_) setIcons(HIWORD(wParam));
      // The system's suggestion keeps the window's logical size on the new monitor.
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT area{};
      GetClientRect(window_, &area);
      FillRect(reinterpret_cast<HDC>(wParam), &area, background_);
      return 1;
    }
    case kBeginMoveMessage:
      startMove();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wParam) events_.sessionEnding();
      return 0;
    case WM_CLOSE:
      if (!config_.closable) return 0;
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      // While the window still exists: the content closes what lives inside it.
      content_.reset();
      break;
    case WM_NCDESTROY: {
      const WindowId id = id_;
      window_ = nullptr;
      events_.windowDestroyed(id);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void MainWindow::minimize() {
  ShowWindow(window_, SW_MINIMIZE);
}

bool MainWindow::isMaximized() const {
  return IsZoomed(window_) != FALSE;
}

void MainWindow::maximize() {
  ShowWindow(window_, SW_MAXIMIZE);
}

void MainWindow::unmaximize() {
  ShowWindow(window_, SW_RESTORE);
}

void MainWindow::close() {
  // Posted: the request that asked for it is still being answered on this stack.
  PostMessageW(window_, WM_CLOSE, 0, 0);
}

void MainWindow::beginMoveDrag() {
  // The system's move loop is modal: entered here it would run inside the web view's handler of
  // the page's request, which could then not return until the button is released.
  PostMessageW(window_, kBeginMoveMessage, 0, 0);
}

void MainWindow::startMove() {
  // A press that is over already (a quick click) starts no move.
  if (!(GetAsyncKeyState(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON) & 0x8000))
    return;
  POINT cursor{};
  GetCursorPos(&cursor);
  // As a press on a caption: the system's move loop follows the pointer until the release.
  ReleaseCapture();
  SendMessageW(window_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
}

}  // namespace mirzu::shell::win32

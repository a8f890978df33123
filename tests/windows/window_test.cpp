// The main window as another program on the same desktop sees it: window_host.exe shows it
// through the Win32 backend, and this test reads and drives it from outside.
#include <gtest/gtest.h>
#include <windows.h>
#include <windowsx.h>

#include "program_under_test.hpp"

namespace mirzu::windows_tests {
namespace {

// The operations' numbers at the test seam (permissions::WindowOp).
enum SeamOp : UINT { kMinimize = 0, kToggleMaximize = 1, kClose = 2, kBeginDrag = 3 };
constexpr DWORD kPatience = 20000;

RECT workAreaOf(HWND window) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  return monitor.rcWork;
}

RECT windowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring host = programPath(L"MIRZU_WINDOW_HOST");
    ASSERT_FALSE(host.empty()) << "MIRZU_WINDOW_HOST names the window host";
    host_ = std::make_unique<ChildProcess>(host);
    ASSERT_TRUE(host_->started());
    window_ = waitForWindow(host_->id(), L"MirzuMainWindow", kPatience);
    ASSERT_NE(window_, nullptr) << "no main window appeared";
    // The host names its seam on the window before it shows the window.
    ASSERT_TRUE(waitUntil(
        [&] {
          seam_ = static_cast<HWND>(GetPropW(window_, L"MirzuTestSeam"));
          return seam_ != nullptr;
        },
        kPatience))
        << "the host's seam never came";
  }

  void ask(SeamOp op) { ASSERT_TRUE(PostMessageW(seam_, WM_APP + op, 0, 0)); }

  LRESULT hitTestAt(int x, int y) const {
    const RECT rect = windowRect(window_);
    return SendMessageW(window_, WM_NCHITTEST, 0, MAKELPARAM(rect.left + x, rect.top + y));
  }

  std::unique_ptr<ChildProcess> host_;
  HWND window_ = nullptr;
  HWND seam_ = nullptr;
};

TEST_F(MainWindowTest, IsAFramelessPopupOfTheConfiguredSizeCentredOnTheWorkArea) {
  const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_FALSE(style & WS_BORDER) << "no caption";
  EXPECT_FALSE(style & WS_DLGFRAME) << "no caption";

  wchar_t title[64] = {};
  GetWindowTextW(window_, title, 64);
  EXPECT_STREQ(title, L"Mirzu");

  // At 96 DPI logical and physical pixels are the same.
  const RECT rect = windowRect(window_);
  EXPECT_EQ(rect.right - rect.left, 1100);
  EXPECT_EQ(rect.bottom - rect.top, 700);
  const RECT work = workAreaOf(window_);
  EXPECT_EQ(rect.left, work.left + (work.right - work.left - 1100) / 2);
  EXPECT_EQ(rect.top, work.top + (work.bottom - work.top - 700) / 2);

  // No system frame: the client area is the whole window.
  RECT client{};
  GetClientRect(window_, &client);
  EXPECT_EQ(client.right - client.left, 1100);
  EXPECT_EQ(client.bottom - client.top, 700);
  POINT origin{0, 0};
  ClientToScreen(window_, &origin);
  EXPECT_EQ(origin.x, rect.left);
  EXPECT_EQ(origin.y, rect.top);
}

TEST_F(MainWindowTest, KeepsItsMinimumSizeAndMaximizesOntoTheWorkArea) {
  MINMAXINFO limits{};
  SendMessageW(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 760);
  EXPECT_EQ(limits.ptMinTrackSize.y, 480);
  const RECT work = workAreaOf(window_);
  EXPECT_EQ(limits.ptMaxSize.x, work.right - work.left);
  EXPECT_EQ(limits.ptMaxSize.y, work.bottom - work.top);
}

TEST_F(MainWindowTest, ResizesAtEveryEdgeAndCornerAndGivesThePageTheRest) {
  // As thick as the system's resize frame at 96 DPI, which this test program sees.
  const int frame = GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  ASSERT_GT(frame, 0);
  const struct {
    int x, y;
    LRESULT code;
  } cases[] = {
      {0, 0, HTTOPLEFT},
      {550, 0, HTTOP},
      {1099, 0, HTTOPRIGHT},
      {1099, 350, HTRIGHT},
      {1100 - frame, 350, HTRIGHT},
      {1099 - frame, 350, HTCLIENT},
      {1099, 699, HTBOTTOMRIGHT},
      {550, 699, HTBOTTOM},
      {0, 699, HTBOTTOMLEFT},
      {0, 350, HTLEFT},
      {550, frame - 1, HTTOP},
      {2 * frame - 1, 0, HTTOPLEFT},
      {2 * frame, 0, HTTOP},
      // The page's title bar begins inside the frame.
      {550, frame, HTCLIENT},
      {300, 16, HTCLIENT},
      {550, 350, HTCLIENT},
  };
  for (const auto& c : cases) EXPECT_EQ(hitTestAt(c.x, c.y), c.code) << c.x << "," << c.y;
}

TEST_F(MainWindowTest, MinimizesAndTogglesMaximizeLeavingTheTaskbarVisible) {
  ask(kMinimize);
  EXPECT_TRUE(waitUntil([&] { return IsIconic(window_) != FALSE; }, kPatience));

  // Maximized, it covers the work area exactly: the taskbar stays visible. The state changes
  // before the window has come back from its minimized place, so the rectangle is waited for.
  ask(kToggleMaximize);
  const RECT work = workAreaOf(window_);
  EXPECT_TRUE(waitUntil(
      [&] {
        const RECT now = windowRect(window_);
        return IsZoomed(window_) && !IsIconic(window_) && now.left == work.left &&
               now.top == work.top && now.right == work.right && now.bottom == work.bottom;
      },
      kPatience));
  // Maximized, the window has no resize frame.
  EXPECT_EQ(hitTestAt(0, 0), HTCLIENT);

  ask(kToggleMaximize);
  EXPECT_TRUE(waitUntil(
      [&] {
        const RECT now = windowRect(window_);
        return !IsZoomed(window_) && !IsIconic(window_) && now.right - now.left == 1100 &&
               now.bottom - now.top == 700;
      },
      kPatience));
}

TEST_F(MainWindowTest, BeginDragMovesTheWindowWithTheHeldButton) {
  const RECT before = windowRect(window_);
  const POINT press{before.left + 300, before.top + 16};
  // Wine answers GetCursorPos from its own record for 100 ms after a change, and from the display
  // after that; its move loop reads the display. A warp that the display refused or has not done
  // yet (a grab of the previous host, a loaded machine) would start the loop from the pointer's
  // old place, so the press waits until the display has the pointer at the press point.
  constexpr ULONGLONG kRecordLife = 150;
  ULONGLONG warped = 0;
  ASSERT_TRUE(waitUntil(
      [&] {
        if (GetTickCount64() - warped <= kRecordLife) return false;
        POINT now{};
        GetCursorPos(&now);
        if (now.x == press.x && now.y == press.y) return true;
        SetCursorPos(press.x - 1, press.y);
        SetCursorPos(press.x, press.y);
        warped = GetTickCount64();
        return false;
      },
      kPatience))
      << "the display never took the pointer to the press point";
  INPUT down{};
  down.type = INPUT_MOUSE;
  down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  ASSERT_EQ(SendInput(1, &down, sizeof down), 1u);
  ask(kBeginDrag);
  ASSERT_TRUE(waitUntil([&] { return GetPropW(window_, L"MirzuMoveLoops") != nullptr; }, kPatience))
      << "the system's move loop did not start";
  EXPECT_EQ(GetPropW(window_, L"MirzuMoveInsideRequest"), nullptr)
      << "the move loop ran inside the request's handler";

  // The loop starts from the pointer as the host read it at the request: under a loaded Wine
  // that reading may come from a display that has not yet taken the pointer's last warps, so the
  // window is held to the start point the host passed, which must lie on the window.
  const auto from = reinterpret_cast<std::uintptr_t>(GetPropW(window_, L"MirzuMoveFrom"));
  ASSERT_NE(from, 0u) << "the loop was not started as a press on the caption";
  const POINT start{GET_X_LPARAM(static_cast<LPARAM>(from & 0xffffffff)),
                    GET_Y_LPARAM(static_cast<LPARAM>(from & 0xffffffff))};
  EXPECT_TRUE(PtInRect(&before, start)) << start.x << "," << start.y;

  // The loop takes only a move that changes the position: each try goes a pixel short along x
  // first, until the window has followed.
  const POINT target{press.x + 40, press.y + 25};
  const POINT expected{before.left + target.x - start.x, before.top + target.y - start.y};
  EXPECT_TRUE(waitUntil(
      [&] {
        SetCursorPos(target.x - 1, target.y);
        SetCursorPos(target.x, target.y);
        const RECT now = windowRect(window_);
        return now.left == expected.x && now.top == expected.y;
      },
      kPatience))
      << "the window stayed at " << windowRect(window_).left << "," << windowRect(window_).top;
  INPUT up{};
  up.type = INPUT_MOUSE;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &up, sizeof up);
  // The loop may end on the nudge one pixel short, whichever of the two moves it saw last.
  const RECT after = windowRect(window_);
  EXPECT_NEAR(after.left, expected.x, 1);
  EXPECT_EQ(after.top, expected.y);
  EXPECT_EQ(after.right - after.left, 1100) << "moved, not resized";
}

TEST_F(MainWindowTest, BeginDragAfterTheButtonIsUpDoesNothing) {
  ask(kBeginDrag);
  // Carried out in order: once a later minimize has happened, the drag request has been handled.
  ask(kMinimize);
  ASSERT_TRUE(waitUntil([&] { return IsIconic(window_) != FALSE; }, kPatience));
  EXPECT_EQ(GetPropW(window_, L"MirzuMoveLoops"), nullptr);
}

TEST_F(MainWindowTest, IsPerMonitorDpiAwareAndPaintsThePaperColour) {
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(window_)),
            DPI_AWARENESS_PER_MONITOR_AWARE);
  // Before a page paints, the window shows #dcd6c6.
  const RECT rect = windowRect(window_);
  HDC screen = GetDC(nullptr);
  COLORREF centre = CLR_INVALID;
  EXPECT_TRUE(waitUntil(
      [&] {
        centre = GetPixel(screen, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        return centre == RGB(0xdc, 0xd6, 0xc6);
      },
      kPatience))
      << std::hex << centre;
  ReleaseDC(nullptr, screen);
}

TEST_F(MainWindowTest, TheEndOfTheSessionEndsTheProgramWithSuccess) {
  // The system asks first; nothing here refuses.
  EXPECT_EQ(SendMessageW(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
  DWORD status = 1;
  EXPECT_FALSE(host_->waitForExit(0, status));
  SendMessageTimeoutW(window_, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, kPatience,
                      nullptr);
  ASSERT_TRUE(host_->waitForExit(kPatience, status));
  EXPECT_EQ(status, 0u);
}

TEST_F(MainWindowTest, CloseEndsTheProgramWithSuccessAndLeavesNoWindow) {
  ask(kClose);
  DWORD status = 1;
  ASSERT_TRUE(host_->waitForExit(kPatience, status));
  EXPECT_EQ(status, 0u);
  EXPECT_FALSE(IsWindow(window_));
}

}  // namespace
}  // namespace mirzu::windows_tests

/*
 * Turns whichever comes first, the page's report, a failure or a timer tick, into a single call of
 * the callback. The constructor starts the long timer and a successful load the short one. The
 * timers have no callback of their own, so the owner has to pass the window's messages to
 * windowMessage().
 */
#include "shell/win32/first_frame.hpp"

namespace mirzu::shell::win32 {
namespace {

// The window's timer ids for the two fallbacks; the window sets no other timers.
constexpr UINT_PTR kPatienceTimer = 0x4d31;
constexpr UINT_PTR kLastResortTimer = 0x4d32;

}  // namespace

FirstPaintReveal::FirstPaintReveal(HWND window, Shown shown)
    : window_(window), shown_(std::move(shown)) {
  lastResort_ = SetTimer(window_, kLastResortTimer, kLastResortMs, nullptr);
}

FirstPaintReveal::~FirstPaintReveal() {
  stopTimer(patience_);
  stopTimer(lastResort_);
}

void FirstPaintReveal::stopTimer(UINT_PTR& timer) {
  if (timer) KillTimer(window_, timer);
  timer = 0;
}

void FirstPaintReveal::reveal(std::string_view early) {
  if (revealed_) return;
  // Set before the callback runs, so that a report or tick arriving from inside it does nothing.
  revealed_ = true;
  stopTimer(patience_);
  stopTimer(lastResort_);
  shown_(early);
}

void FirstPaintReveal::onFirstFrame() {
  reveal({});
}

void FirstPaintReveal::onNavigationCompleted(bool succeeded) {
  if (!succeeded) {
    reveal("the page failed to load");
    return;
  }
  // A second completed load must not set the timer again, which would push the deadline back.
  if (revealed_ || patience_) return;
  patience_ = SetTimer(window_, kPatienceTimer, kPatienceMs, nullptr);
}

void FirstPaintReveal::onProcessFailed() {
  reveal("a process of the web view ended");
}

void FirstPaintReveal::windowMessage(UINT message, WPARAM wParam) {
  if (message != WM_TIMER || revealed_) return;
  if (wParam == kPatienceTimer && patience_) {
    reveal("no first frame 2 s after the page loaded");
  } else if (wParam == kLastResortTimer && lastResort_) {
    reveal("no first frame 10 s after the window was made");
  }
}

}  // namespace mirzu::shell::win32

#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

namespace mirzu::shell::win32 {

// The one message of the first-frame script on the control's channel, as the control hands its
// JSON text over: a string that carries nothing else.
inline constexpr std::wstring_view kFirstFrameMessage = L"\"mirzu-first-frame\"";

// Shows a window only once its page has drawn its first finished frame, so that it never appears
// blank, in the wrong theme or half laid out. The window stays hidden meanwhile while the control
// in it stays visible, so the page lays out and paints as in a shown window. The first-frame
// script reports by a message on the control's channel from the top document (no page request,
// no key, no grant). Without that report the window shows anyway: at once when the page fails to
// load or a process of the control ends, `kPatienceMs` after the load has finished, and at the
// latest `kLastResortMs` after the wait began.
class FirstPaintReveal {
 public:
  static constexpr UINT kPatienceMs = 2000;
  static constexpr UINT kLastResortMs = 10000;

  // Called once, when the window is to show; `early` names why it shows without the page's
  // report, and is empty when the page reported its frame.
  using Shown = std::function<void(std::string_view early)>;

  // Starts the wait for the page of `window`, whose timers carry the fallbacks.
  FirstPaintReveal(HWND window, Shown shown);
  ~FirstPaintReveal();
  FirstPaintReveal(const FirstPaintReveal&) = delete;
  FirstPaintReveal& operator=(const FirstPaintReveal&) = delete;

  bool revealed() const { return revealed_; }
  // The page's report has come from the app's top document.
  void onFirstFrame();
  // The top document's navigation has ended, loaded or not.
  void onNavigationCompleted(bool succeeded);
  // A process of the control has failed: the page may never report.
  void onProcessFailed();
  // A message of the window; only its own WM_TIMER ticks mean anything here.
  void windowMessage(UINT message, WPARAM wParam);

 private:
  void reveal(std::string_view early);
  void stopTimer(UINT_PTR& timer);

  HWND window_;
  Shown shown_;
  UINT_PTR patience_ = 0;
  UINT_PTR lastResort_ = 0;
  bool revealed_ = false;
};

}  // namespace mirzu::shell::win32

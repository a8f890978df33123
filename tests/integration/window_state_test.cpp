// The page hears whether its window is maximized, with no script run from the host: the shell's
// own script world asks, the shell answers when the state changes. On the test's display without
// a window manager nothing maximizes, so the window's state events are given to the window as
// the window manager's answer would bring them.
#include <gtk/gtk.h>

#include <chrono>
#include <string>

#include "integration_fixture.hpp"
#include "loopback_server.hpp"

namespace mirzu::shell {
namespace {

using namespace std::chrono_literals;

// The window's state as the window manager reports it: maximized or not.
void reportState(gtk::MainWindow& window, bool maximized) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(window.webView()));
  GdkEvent* event = gdk_event_new(GDK_WINDOW_STATE);
  event->window_state.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(top)));
  event->window_state.changed_mask = GDK_WINDOW_STATE_MAXIMIZED;
  event->window_state.new_window_state = maximized ? GDK_WINDOW_STATE_MAXIMIZED : GdkWindowState(0);
  gtk_widget_event(top, event);
  gdk_event_free(event);
}

// The maximize button's tooltip, once it reads `expected` (or what it reads after 20 s).
std::string tooltipOnceItReads(gtk::MainWindow& window, const std::string& expected) {
  return runInPage(
      window.webView(),
      "const button = () => document.querySelector('.ql-wc button[aria-label=Maximize]');"
      " for (let i = 0; i < 800 && button()?.title !== " +
          jsString(expected) +
          "; ++i) await new Promise((resolve) => setTimeout(resolve, 25));"
          " return button()?.title ?? 'no button'");
}

TEST_F(ShellIntegration, TheMaximizeButtonsTooltipFollowsTheWindowsState) {
  const int code = runWith([&](gtk::MainWindow& window) {
    // The script asks once the page has loaded; the window is not maximized, so it waits.
    ASSERT_TRUE(pumpUntil([&] { return window.heldStateQuestions() == 1; }, 20s))
        << "the page never asked for the window's state";
    EXPECT_EQ(tooltipOnceItReads(window, "Maximize"), "Maximize");
    // Each change reaches the page, the same one twice as well (no answer is kept), and each
    // answer is followed by the next question.
    for (const bool maximized : {true, false, true, false}) {
      reportState(window, maximized);
      const char* expected = maximized ? "Restore Down" : "Maximize";
      EXPECT_EQ(tooltipOnceItReads(window, expected), expected);
      EXPECT_TRUE(pumpUntil([&] { return window.heldStateQuestions() == 1; }, 20s))
          << "no question after the answer " << maximized;
    }
  });
  EXPECT_EQ(code, 0);
}

// The event's detail crosses from the shell's script world into the page's intact.
TEST_F(ShellIntegration, ThePageHearsTheStateInTheEventsDetail) {
  const int code = runWith([&](gtk::MainWindow& window) {
    ASSERT_TRUE(pumpUntil([&] { return window.heldStateQuestions() == 1; }, 20s));
    runInPage(window.webView(),
              "addEventListener('mirzu:window-state', (e) => {"
              " document.documentElement.dataset.heard = JSON.stringify(e.detail); });"
              " return ''");
    reportState(window, true);
    EXPECT_EQ(runInPage(window.webView(),
                        "for (let i = 0; i < 800 && !document.documentElement.dataset.heard; ++i)"
                        " await new Promise((resolve) => setTimeout(resolve, 25));"
                        " return document.documentElement.dataset.heard ?? 'nothing'"),
              R"({"maximized":true})");
  });
  EXPECT_EQ(code, 0);
}

// A document of another origin gets no script that asks, and its own questions are refused,
// though one about the state the window is not in would be answered at once.
TEST_F(ShellIntegration, ADocumentOfAnotherOriginIsToldNothing) {
  LoopbackServer server("<!doctype html><title>remote</title><p>remote page</p>");
  const int code = runWith([&](gtk::MainWindow& window) {
    ASSERT_TRUE(pumpUntil([&] { return window.heldStateQuestions() == 1; }, 20s));
    ASSERT_TRUE(navigate(window, server.url()));
    EXPECT_EQ(window.heldStateQuestions(), 0u) << "the old document's question outlived it";
    EXPECT_EQ(runInPage(window.webView(),
                        "return await fetch('mirzu-window-state://maximized')"
                        ".then((r) => r.text(), () => 'refused')"),
              "refused");
    EXPECT_EQ(window.heldStateQuestions(), 0u);
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace mirzu::shell

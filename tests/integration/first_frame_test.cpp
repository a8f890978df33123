// The window that waits for its page's first frame, in-process on an X display of its own (no
// window manager): it is mapped but shapeless until it shows, and it shows in every case, with
// the reason when the page did not report. Part of the shell integration suite, on its display.
#include "shell/gtk/first_frame.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "integration_fixture.hpp"
#include "shell/builder.hpp"
#include "shell/gtk/web_view.hpp"
#include "shell/injected_scripts.hpp"
// Xlib after GoogleTest: its None macro would break GoogleTest's own None.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>

namespace mirzu::shell::gtk {
namespace {

using namespace std::chrono_literals;

// The number of rectangles of the window's bounding shape on the server.
int shapeRectangles(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  int count = 0, ordering = 0;
  XRectangle* rectangles = XShapeGetRectangles(
      GDK_WINDOW_XDISPLAY(surface), GDK_WINDOW_XID(surface), ShapeBounding, &count, &ordering);
  if (rectangles) XFree(rectangles);
  return count;
}

class Reveal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
    window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_default_size(window, 400, 300);
    content = webkit_user_content_manager_new();
    webView = newEngineView(nullptr, content, nullptr);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(webView));
  }
  void TearDown() override {
    reveal.reset();
    gtk_widget_destroy(GTK_WIDGET(window));
    g_object_unref(content);
  }

  // Shows the window through a reveal with `script` as its first-frame script, loads `html`
  // (or a failing address), and waits until the window has shown.
  void showWith(const std::string& script, const char* html, const char* failingUri = nullptr) {
    reveal = std::make_unique<FirstPaintReveal>(window, webView, content, script,
                                                [this](std::string_view why) { early = why; });
    if (html)
      webkit_web_view_load_html(webView, html, "mirzu-test://page/");
    else
      webkit_web_view_load_uri(webView, failingUri);
    reveal->conceal();
    gtk_widget_show_all(GTK_WIDGET(window));
    EXPECT_EQ(shapeRectangles(window), 0) << "the window shows before its page is drawn";
    ASSERT_TRUE(pumpUntil([&] { return early.has_value(); }, 30s)) << "the window never showed";
    EXPECT_TRUE(reveal->revealed());
    EXPECT_GT(shapeRectangles(window), 0) << "the window kept its empty shape";
  }

  GtkWindow* window = nullptr;
  WebKitUserContentManager* content = nullptr;
  WebKitWebView* webView = nullptr;
  std::unique_ptr<FirstPaintReveal> reveal;
  std::optional<std::string> early;
};

constexpr const char* kPage = "<!doctype html><p>ready</p>";

// The test page's origin, as the app's own would be.
const std::string kPageOrigins[] = {"mirzu-test://page"};

TEST_F(Reveal, ShowsWhenThePageReportsItsFirstFrame) {
  showWith(forDocumentsOf(kPageOrigins, firstFrameScript()), kPage);
  EXPECT_EQ(early, "");
}

// The script checks the document itself: in one of another origin it reports nothing.
TEST_F(Reveal, TheScriptReportsNothingFromADocumentOfAnotherOrigin) {
  const std::string appOnly[] = {"mirzu://localhost"};
  showWith(forDocumentsOf(appOnly, firstFrameScript()), kPage);
  EXPECT_EQ(early, "no first frame 2 s after the page loaded");
}

TEST_F(Reveal, ShowsAfterThePatienceWhenThePageNeverReports) {
  showWith("", kPage);
  EXPECT_EQ(early, "no first frame 2 s after the page loaded");
}

// The report comes from the shell's own script world. A page's own script cannot make it: under
// the policy the app serves (and the engine's own rules for a page's requests to another scheme)
// none of its requests reaches the scheme.
TEST_F(Reveal, APageUnderThePolicyCannotReportForItself) {
  showWith("",
           "<!doctype html><meta http-equiv=\"Content-Security-Policy\" content=\""
           "default-src 'self'; script-src 'unsafe-inline'; connect-src ipc: ipc://localhost; "
           "img-src 'self' data:\"><script>"
           "fetch('mirzu-first-frame://report').catch(() => {});"
           "new Image().src = 'mirzu-first-frame://report';"
           "document.title = 'ran';"
           "</script><p>early</p>");
  EXPECT_STREQ(webkit_web_view_get_title(webView), "ran") << "the page's script did not run";
  EXPECT_EQ(early, "no first frame 2 s after the page loaded");
}

TEST_F(Reveal, ShowsAtOnceWhenThePageFailsToLoad) {
  showWith(forDocumentsOf(kPageOrigins, firstFrameScript()), nullptr,
           "mirzu-unknown-scheme://nowhere/");
  EXPECT_EQ(early, "the page failed to load");
}

TEST_F(Reveal, ShowsAtOnceWhenTheWebProcessEnds) {
  reveal = std::make_unique<FirstPaintReveal>(window, webView, content, "",
                                              [this](std::string_view why) { early = why; });
  webkit_web_view_load_html(webView, kPage, "mirzu-test://page/");
  reveal->conceal();
  gtk_widget_show_all(GTK_WIDGET(window));
  ASSERT_TRUE(pumpUntil([&] { return !webkit_web_view_is_loading(webView); }, 30s));
  webkit_web_view_terminate_web_process(webView);
  ASSERT_TRUE(pumpUntil([&] { return early.has_value(); }, 30s)) << "the window never showed";
  EXPECT_EQ(early, "the page's web process ended");
}

}  // namespace
}  // namespace mirzu::shell::gtk

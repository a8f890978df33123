#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "shell/backend.hpp"
#include "shell/gtk/gobject_ref.hpp"
#include "shell/gtk/web_view.hpp"
#include "shell/window_scale.hpp"

namespace mirzu::shell::gtk {

class GtkBackend;
class FirstPaintReveal;
class WindowStateAnswers;

// One top-level window holding one web view, with resize strips along its edges; it keeps the
// zoom keys from the page where the configuration says so.
class MainWindow final : public WindowControl {
 public:
  MainWindow(GtkBackend& backend, WindowId id);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  std::expected<void, Failure> build(const WindowPlan& plan);

  WindowId id() const { return id_; }
  WebView& view() { return *view_; }
  const WebView& view() const { return *view_; }
  // The view's, for those who hold the window.
  WebKitWebView* webView() const { return view_->widget(); }
  const std::string& documentUri() const { return view_->documentUri(); }
  // The page's questions about the window's state that wait for a change.
  std::size_t heldStateQuestions() const;

  void minimize() override;
  bool isMaximized() const override;
  void maximize() override;
  void unmaximize() override;
  void close() override;
  void beginMoveDrag() override;

 private:
  struct Press {
    guint button = 0;
    gint rootX = 0;
    gint rootY = 0;
    guint32 time = 0;
  };

  void applyConfig(const WindowPlan& plan);
  void addResizeStrips();
  void updateResizeStrips();
  void onRevealed(std::string_view early);
  void setIcons(const config::RgbaImage& fallback);
  void disconnectAll();

  static gboolean onPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean onScroll(GtkWidget*, GdkEventScroll* event, gpointer self);
  static gboolean onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
  WindowSizes sizesForPageScale() const;
  void applySizeLimits(const WindowSizes& sizes);
  static void onScreenResolution(GdkScreen*, GParamSpec*, gpointer self);
  static void onDestroy(GtkWidget*, gpointer self);
  static gboolean onStripPress(GtkWidget* strip, GdkEventButton* event, gpointer self);
  static gboolean onStripMotion(GtkWidget* strip, GdkEventMotion* event, gpointer self);
  static gboolean onStripEnter(GtkWidget* strip, GdkEventCrossing* event, gpointer self);
  void showResizeCursor(GtkWidget* strip, GdkWindow* surface, double x, double y);

  GtkBackend& backend_;
  WindowId id_;
  const config::WindowConfig* config_ = nullptr;
  GtkWindow* window_ = nullptr;  // owned by GTK's list of top-levels until destroyed
  GdkScreen* screen_ = nullptr;  // the display's, for as long as the display is open
  std::unique_ptr<WebView> view_;
  std::array<GtkWidget*, 4> strips_{};
  std::array<Ref<GdkCursor>, 8> cursors_;
  GdkWindowState state_ = GdkWindowState(0);
  Press lastPress_;
  std::unique_ptr<FirstPaintReveal> reveal_;  // until the window is gone
  std::unique_ptr<WindowStateAnswers> windowState_;
  bool destroyed_ = false;
};

}  // namespace mirzu::shell::gtk

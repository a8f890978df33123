/*
 * Puts one web view in a top-level GTK window and keeps the window's size, icons, resize borders
 * and pointer drags in step with its configuration. `build` makes everything in a fixed order:
 * window, view, overlay with resize strips, signal handlers, scripts, then the page load and the
 * showing. After that GTK signals drive the code through static handlers that get the object as
 * `self`; they share `state_`, `lastPress_` and `config_`. Teardown can start from the destructor
 * or from GTK's "destroy" signal, and `destroyed_` keeps the two from destroying the widget twice.
 */
#include "shell/gtk/main_window.hpp"

#include <gdk/gdkkeysyms.h>

#include <cstdio>
#include <ranges>
#include <vector>

#include "config/default_icon.hpp"
#include "shell/gtk/backend.hpp"
#include "shell/gtk/first_frame.hpp"
#include "shell/gtk/window_state.hpp"
#include "shell/resize_edge.hpp"
#include "shell/window_scale.hpp"

namespace mirzu::shell::gtk {
namespace {

// The resolution at which the web view draws a CSS pixel as one pixel.
constexpr double kBaseResolution = 96.0;

// Indexed by the value resizeEdgeAt returns, clockwise from north. kCursorNames follows the same
// order, so index 3 is south-east in both; a change to one table or to the edge enumeration must
// be made in the others too.
constexpr GdkWindowEdge kGdkEdges[] = {
    GDK_WINDOW_EDGE_NORTH,      GDK_WINDOW_EDGE_NORTH_EAST, GDK_WINDOW_EDGE_EAST,
    GDK_WINDOW_EDGE_SOUTH_EAST, GDK_WINDOW_EDGE_SOUTH,      GDK_WINDOW_EDGE_SOUTH_WEST,
    GDK_WINDOW_EDGE_WEST,       GDK_WINDOW_EDGE_NORTH_WEST,
};
constexpr const char* kCursorNames[] = {
    "n-resize", "ne-resize", "e-resize", "se-resize",
    "s-resize", "sw-resize", "w-resize", "nw-resize",
};

// The window's own background, seen before the web view paints and around it.
void paintBackground(GtkWidget* widget, const config::Rgba& colour) {
  // Alpha is divided by 255 because CSS counts opacity from 0 to 1.
  char css[96];
  std::snprintf(css, sizeof css, "* { background-color: rgba(%u,%u,%u,%.3f); }", colour.red,
                colour.green, colour.blue, colour.alpha / 255.0);
  // The style context takes its own reference, so ours may go at the end of the function. A
  // provider added to one widget's context does not reach its children, so the `*` here styles the
  // window and not the web view.
  auto provider = Ref<GtkCssProvider>::adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(provider.get(), css, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget),
                                 GTK_STYLE_PROVIDER(provider.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

Ref<GdkPixbuf> pixbufOf(const config::RgbaImage& image) {
  // Pixels must be tightly packed RGBA, four bytes each: a 16 by 16 image needs exactly 1024.
  // Anything else gives an empty Ref, which setIcons skips. The width is widened to size_t first
  // so that the product is not computed in a narrower type.
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != std::size_t{image.width} * image.height * 4)
    return {};
  // g_bytes_new copies the pixels, so the pixbuf does not depend on `image` staying alive. The
  // pixbuf holds its own reference to the bytes, hence the unref below.
  GBytes* bytes = g_bytes_new(image.pixels.data(), image.pixels.size());
  auto pixbuf = Ref<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                static_cast<int>(image.height), static_cast<int>(image.width * 4)));
  g_bytes_unref(bytes);
  return pixbuf;
}

// Ctrl is checked by the caller. Both symbols of a shared key are listed, since Shift changes the
// key value (`=` and `+`, `-` and `_`), and KP_Insert is the keypad's 0 with Num Lock off.
bool isZoomKey(guint keyval) {
  switch (keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_0:
    case GDK_KEY_KP_Add:
    case GDK_KEY_KP_Subtract:
    case GDK_KEY_KP_0:
    case GDK_KEY_KP_Insert:
      return true;
    default:
      return false;
  }
}

}  // namespace

MainWindow::MainWindow(GtkBackend& backend, WindowId id)
    : backend_(backend), id_(id), view_(std::make_unique<WebView>(backend, id)) {}

MainWindow::~MainWindow() {
  // Handlers go first: otherwise gtk_widget_destroy below would run onDestroy, which reports the
  // window gone and leads to a second deletion.
  disconnectAll();
  // The view goes before the widgets it lives in.
  view_.reset();
  // `destroyed_` is set when GTK is already destroying the window and this destructor runs from
  // within onDestroy.
  if (window_ && !destroyed_) gtk_widget_destroy(GTK_WIDGET(window_));
}

// Runs twice when the window is destroyed by GTK, from onDestroy and again from the destructor, so
// each step must tolerate having been done. It must also cope with a build that stopped halfway,
// hence the null checks.
void MainWindow::disconnectAll() {
  // The reveal's destructor stops its timers and removes its handlers and data from the web view,
  // so it has to run while the view still exists.
  reveal_.reset();
  windowState_.reset();
  // The screen outlives this window; a handler left on it would be called with a dangling `this`.
  if (screen_) g_signal_handlers_disconnect_by_data(screen_, this);
  if (window_) g_signal_handlers_disconnect_by_data(window_, this);
  if (view_) {
    view_->disconnect();
    if (view_->widget()) g_signal_handlers_disconnect_by_data(view_->widget(), this);
  }
  for (auto* strip : strips_)
    if (strip) g_signal_handlers_disconnect_by_data(strip, this);
}

// On failure the half-built window stays in `window_` and is destroyed by the destructor.
// `config_` is set first because applyConfig reaches it through sizesForPageScale.
std::expected<void, Failure> MainWindow::build(const WindowPlan& plan) {
  config_ = plan.config;
  const auto& config = *plan.config;
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  if (!window_) return failed(FailureCode::WindowUnavailable, "the window could not be created");
  applyConfig(plan);

  auto made = view_->build(plan);
  if (!made.has_value()) return made;
  WebKitWebView* webView = view_->widget();
  g_signal_connect(webView, "button-press-event", G_CALLBACK(onPress), this);
  g_signal_connect(webView, "key-press-event", G_CALLBACK(onKey), this);
  g_signal_connect(webView, "scroll-event", G_CALLBACK(onScroll), this);

  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(webView));
  gtk_container_add(GTK_CONTAINER(window_), overlay);
  addResizeStrips();
  for (auto* strip : strips_) gtk_overlay_add_overlay(GTK_OVERLAY(overlay), strip);

  g_signal_connect(window_, "destroy", G_CALLBACK(onDestroy), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(onWindowState), this);

  windowState_ = std::make_unique<WindowStateAnswers>(*view_, view_->contentManager(),
                                                      plan.windowStateScript, plan.documentOrigins);
  // A window configured as hidden gets no reveal, and updateResizeStrips takes a null `reveal_` to
  // mean there is nothing to wait for.
  if (config.visible) {
    reveal_ = std::make_unique<FirstPaintReveal>(
        window_, webView, view_->contentManager(), plan.firstFrameScript,
        [this](std::string_view early) { onRevealed(early); });
  }
  // The load comes after the reveal is set up: its script is injected at document start and would
  // miss a document that had already begun.
  webkit_web_view_load_uri(webView, plan.startUrl.c_str());

  // The window is not mapped yet; GTK remembers both requests and applies them when it is.
  if (config.maximized) gtk_window_maximize(window_);
  if (config.fullscreen) gtk_window_fullscreen(window_);
  if (config.visible) {
    // Must precede the showing: conceal realizes the window and empties its shape, so it is
    // already invisible when it is mapped.
    reveal_->conceal();
    gtk_widget_show_all(GTK_WIDGET(window_));
    updateResizeStrips();
    // Where the shape cannot be set, conceal marks the window revealed without calling the
    // callback, so the callback's work is done here. A later report finds it revealed and does not
    // repeat it.
    if (reveal_->revealed()) onRevealed({});
  } else {
    // Shows the contents but not the window, so showing the window itself later is enough. The
    // strips are exempt from show_all and stay hidden until updateResizeStrips runs.
    gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(window_)));
  }
  return {};
}

void MainWindow::applyConfig(const WindowPlan& plan) {
  const auto& config = *plan.config;
  gtk_window_set_title(window_, config.title.c_str());
  const WindowSizes sizes = sizesForPageScale();
  gtk_window_set_default_size(window_, sizes.width, sizes.height);
  applySizeLimits(sizes);
  // A text-scale change while running (the desktop's large-text setting) moves the limits along.
  screen_ = gtk_widget_get_screen(GTK_WIDGET(window_));
  g_signal_connect(screen_, "notify::resolution", G_CALLBACK(onScreenResolution), this);

  // A position needs both coordinates; with just one of them set, it is ignored and `center`
  // decides.
  if (config.x && config.y) {
    gtk_window_move(window_, static_cast<int>(*config.x), static_cast<int>(*config.y));
  } else if (config.center) {
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_resizable(window_, config.resizable);
  gtk_window_set_decorated(window_, config.decorations);
  gtk_window_set_deletable(window_, config.closable);
  gtk_window_set_keep_above(window_, config.alwaysOnTop);
  gtk_window_set_keep_below(window_, config.alwaysOnBottom);
  if (config.visibleOnAllWorkspaces) gtk_window_stick(window_);
  gtk_window_set_skip_taskbar_hint(window_, config.skipTaskbar);
  gtk_window_set_accept_focus(window_, config.focusable);
  // A window waiting for its page takes the focus when it shows.
  gtk_window_set_focus_on_map(window_, config.focus && !config.visible);
  if (config.backgroundColor) paintBackground(GTK_WIDGET(window_), *config.backgroundColor);
  if (plan.icon) setIcons(*plan.icon);
}

// The window manager picks the size it draws from a list (taskbars, switchers, HiDPI panels): it
// gets the icon group's own sizes, and the one given icon only when none of them can be read.
void MainWindow::setIcons(const config::RgbaImage& fallback) {
  static constexpr int kSides[] = {16, 24, 32, 48, 64, 256};
  std::vector<Ref<GdkPixbuf>> pixbufs;
  for (const config::RgbaImage& image : config::loadWindowIcons(kSides)) {
    if (auto pixbuf = pixbufOf(image)) pixbufs.push_back(std::move(pixbuf));
  }
  if (pixbufs.empty()) {
    if (auto pixbuf = pixbufOf(fallback)) pixbufs.push_back(std::move(pixbuf));
  }
  GList* list = nullptr;
  // Prepending in reverse keeps the original order without walking the list for each append: 24
  // then 16 gives 16, 24.
  for (const Ref<GdkPixbuf>& pixbuf : std::views::reverse(pixbufs))
    list = g_list_prepend(list, pixbuf.get());
  // The list borrows the pointers. GTK takes its own references, g_list_free frees just the links,
  // and `pixbufs` drops ours on return.
  if (list) gtk_window_set_icon_list(window_, list);
  g_list_free(list);
}

// `early` is empty after a normal first frame and when build calls this directly. The strips are
// refreshed here because updateResizeStrips keeps them hidden until the reveal. Presenting the
// window is what gives it focus, as focus on map is off for visible windows.
void MainWindow::onRevealed(std::string_view early) {
  updateResizeStrips();
  if (config_->focus) gtk_window_present(window_);
  if (!early.empty())
    backend_.events().diagnostic("window shown before its page drew: " + std::string(early));
}

void MainWindow::addResizeStrips() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  // A cursor theme may lack a name; the entry is then null, and setting it makes the strip use its
  // parent's cursor.
  for (std::size_t i = 0; i < cursors_.size(); ++i)
    cursors_[i] = Ref<GdkCursor>::adopt(gdk_cursor_new_from_name(display, kCursorNames[i]));

  const int thickness = static_cast<int>(kResizeFrame.thickness);
  struct Placement {
    GtkAlign halign, valign;
    int width, height;
  };
  // -1 leaves a dimension unforced, and FILL stretches it along the side. The strips overlap in
  // the corners, which does no harm: the edge is worked out from window coordinates, not from
  // which strip was hit.
  const Placement placements[] = {
      {GTK_ALIGN_FILL, GTK_ALIGN_START, -1, thickness},  // top
      {GTK_ALIGN_FILL, GTK_ALIGN_END, -1, thickness},    // bottom
      {GTK_ALIGN_START, GTK_ALIGN_FILL, thickness, -1},  // left
      {GTK_ALIGN_END, GTK_ALIGN_FILL, thickness, -1},    // right
  };
  for (std::size_t i = 0; i < strips_.size(); ++i) {
    GtkWidget* strip = gtk_event_box_new();
    // An input-only window: it catches presses and sets the cursor but draws nothing.
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(strip), FALSE);
    gtk_widget_set_halign(strip, placements[i].halign);
    gtk_widget_set_valign(strip, placements[i].valign);
    gtk_widget_set_size_request(strip, placements[i].width, placements[i].height);
    gtk_widget_add_events(strip,
                          GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_ENTER_NOTIFY_MASK);
    g_signal_connect(strip, "button-press-event", G_CALLBACK(onStripPress), this);
    g_signal_connect(strip, "motion-notify-event", G_CALLBACK(onStripMotion), this);
    g_signal_connect(strip, "enter-notify-event", G_CALLBACK(onStripEnter), this);
    // Keeps build's show_all from showing the strips, so that their visibility is decided by
    // updateResizeStrips alone.
    gtk_widget_set_no_show_all(strip, TRUE);
    strips_[i] = strip;
  }
}

// The strips resize the window only while it can be resized: not maximized, not full screen.
void MainWindow::updateResizeStrips() {
  const bool resizable = (!reveal_ || reveal_->revealed()) && config_->resizable &&
                         !(state_ & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN));
  for (auto* strip : strips_) gtk_widget_set_visible(strip, resizable);
}

void MainWindow::minimize() {
  gtk_window_iconify(window_);
}

// Zero before build has made the state answers and after disconnectAll has dropped them.
std::size_t MainWindow::heldStateQuestions() const {
  return windowState_ ? windowState_->held() : 0;
}

bool MainWindow::isMaximized() const {
  return gtk_window_is_maximized(window_);
}

void MainWindow::maximize() {
  gtk_window_maximize(window_);
}

void MainWindow::unmaximize() {
  gtk_window_unmaximize(window_);
}

void MainWindow::close() {
  gtk_window_close(window_);
}

void MainWindow::beginMoveDrag() {
  // Zero means no press has been recorded; it would also make the shift below wrap, since `button`
  // is unsigned.
  if (lastPress_.button == 0) return;
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!surface) return;
  // The page's request comes after the press; a move started once the button is up would follow
  // the pointer until the next click.
  GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (!pointer) return;
  GdkModifierType mask{};
  gdk_window_get_device_position(surface, pointer, nullptr, nullptr, &mask);
  // GDK's button masks are consecutive bits, so button 3 gives GDK_BUTTON1_MASK shifted by 2,
  // which is GDK_BUTTON3_MASK. There are masks for five buttons; beyond that the bit would mean
  // something else.
  const guint buttonMask = GDK_BUTTON1_MASK << (lastPress_.button - 1);
  if (lastPress_.button > 5 || !(mask & buttonMask)) return;
  // Uses the position and time of the press, not of the page's later request, so the window is
  // held at the point where it was grabbed.
  gtk_window_begin_move_drag(window_, static_cast<gint>(lastPress_.button), lastPress_.rootX,
                             lastPress_.rootY, lastPress_.time);
}

gboolean MainWindow::onPress(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // A double click also sends GDK_2BUTTON_PRESS after the plain presses; it is not recorded.
  // Returning FALSE passes the event on to the page.
  if (event->type == GDK_BUTTON_PRESS) {
    window->lastPress_ = {event->button, static_cast<gint>(event->x_root),
                          static_cast<gint>(event->y_root), event->time};
  }
  return FALSE;
}

gboolean MainWindow::onKey(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // FALSE lets the web view handle the key. With zoom hotkeys off, Ctrl with a zoom key returns
  // TRUE, which stops the event here, so the page does not see it either.
  if (window->config_->zoomHotkeysEnabled) return FALSE;
  return (event->state & GDK_CONTROL_MASK) && isZoomKey(event->keyval);
}

gboolean MainWindow::onScroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  if (window->config_->zoomHotkeysEnabled) return FALSE;
  // With Ctrl held the whole scroll event is swallowed, whatever its direction.
  return (event->state & GDK_CONTROL_MASK) != 0;
}

gboolean MainWindow::onWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // Stored before the strips are updated, as updateResizeStrips reads `state_`.
  window->state_ = event->new_window_state;
  window->updateResizeStrips();
  // The mask tells what changed, so a mere focus change does not report a maximized state again.
  if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) && window->windowState_)
    window->windowState_->changed((event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0);
  return FALSE;
}

// WebKitGTK draws the page larger by the screen's resolution over 96 (GDK_DPI_SCALE and the
// desktop's text scaling both change it), so the sizes grow by that factor.
WindowSizes MainWindow::sizesForPageScale() const {
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window_));
  const double resolution = gdk_screen_get_resolution(screen);
  // GDK gives -1 when no resolution is set, and the scale is then 1. A resolution of 144 gives
  // 1.5.
  const double scale = resolution > 0 ? resolution / kBaseResolution : 1.0;
  std::optional<WorkArea> area;
  GdkDisplay* display = gdk_screen_get_display(screen);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // Some displays name no primary monitor; the first one stands in. With no monitor at all `area`
  // stays empty.
  if (!monitor && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  if (monitor) {
    GdkRectangle workarea{};
    gdk_monitor_get_workarea(monitor, &workarea);
    area = WorkArea{workarea.width, workarea.height};
  }
  return scaledWindowSizes(*config_, scale, area);
}

void MainWindow::applySizeLimits(const WindowSizes& sizes) {
  GdkGeometry geometry{};
  int hints = 0;
  // One hint covers both dimensions, so a missing one gets a value that does not restrict: 0 for a
  // minimum, G_MAXSHORT (32767) for a maximum. A minimum width of 400 alone becomes 400 by 0.
  if (sizes.minWidth || sizes.minHeight) {
    geometry.min_width = sizes.minWidth.value_or(0);
    geometry.min_height = sizes.minHeight.value_or(0);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (sizes.maxWidth || sizes.maxHeight) {
    geometry.max_width = sizes.maxWidth.value_or(G_MAXSHORT);
    geometry.max_height = sizes.maxHeight.value_or(G_MAXSHORT);
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints) gtk_window_set_geometry_hints(window_, nullptr, &geometry, GdkWindowHints(hints));
}

void MainWindow::onScreenResolution(GdkScreen*, GParamSpec*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // Renews the limits but does not set the default size again.
  window->applySizeLimits(window->sizesForPageScale());
}

void MainWindow::onDestroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // Set before windowGone, whose deletion of this object runs the destructor that reads it.
  // Nothing may touch `window` after that call.
  window->destroyed_ = true;
  window->disconnectAll();
  window->backend_.windowGone(window->id_);  // deletes `window`
}

gboolean MainWindow::onStripPress(GtkWidget* strip, GdkEventButton* event, gpointer self) {
  auto* window = static_cast<MainWindow*>(self);
  // TRUE keeps other buttons and double clicks on the border from reaching the page underneath.
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_PRIMARY) return TRUE;
  int x = 0, y = 0;
  // Event positions are relative to the strip, while resizeEdgeAt expects window coordinates. With
  // strips 6 thick, y = 2 in the bottom strip of a window 600 high becomes 596.
  gtk_widget_translate_coordinates(strip, GTK_WIDGET(window->window_), static_cast<int>(event->x),
                                   static_cast<int>(event->y), &x, &y);
  const auto edge =
      resizeEdgeAt(x, y, gtk_widget_get_allocated_width(GTK_WIDGET(window->window_)),
                   gtk_widget_get_allocated_height(GTK_WIDGET(window->window_)), kResizeFrame);
  if (edge) {
    gtk_window_begin_resize_drag(window->window_, kGdkEdges[static_cast<int>(*edge)],
                                 static_cast<gint>(event->button), static_cast<gint>(event->x_root),
                                 static_cast<gint>(event->y_root), event->time);
  }
  return TRUE;
}

// Called on entry as well as on motion, so the cursor is right before the pointer moves within the
// strip. It is chosen anew each time because one strip spans a side and its corners, which have
// different cursors.
void MainWindow::showResizeCursor(GtkWidget* strip, GdkWindow* surface, double x, double y) {
  int windowX = 0, windowY = 0;
  gtk_widget_translate_coordinates(strip, GTK_WIDGET(window_), static_cast<int>(x),
                                   static_cast<int>(y), &windowX, &windowY);
  const auto edge =
      resizeEdgeAt(windowX, windowY, gtk_widget_get_allocated_width(GTK_WIDGET(window_)),
                   gtk_widget_get_allocated_height(GTK_WIDGET(window_)), kResizeFrame);
  if (edge && surface) gdk_window_set_cursor(surface, cursors_[static_cast<int>(*edge)].get());
}

gboolean MainWindow::onStripMotion(GtkWidget* strip, GdkEventMotion* event, gpointer self) {
  static_cast<MainWindow*>(self)->showResizeCursor(strip, event->window, event->x, event->y);
  return FALSE;
}

gboolean MainWindow::onStripEnter(GtkWidget* strip, GdkEventCrossing* event, gpointer self) {
  static_cast<MainWindow*>(self)->showResizeCursor(strip, event->window, event->x, event->y);
  return FALSE;
}

}  // namespace mirzu::shell::gtk

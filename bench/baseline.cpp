// The baseline that start-up is measured against: the least GTK + WebKitGTK program that shows
// the same front end in a 1100 x 700 undecorated window, served from memory (the same embedded
// table, decoded per request), with the engine's default settings in everything else.
//
//   mirzu_baseline [--compositing=off]
//
// With --compositing=off it runs as a careful program does on a machine without a GPU: the
// engine's variable set before the web context is made (its child processes inherit it) and the
// hardware-acceleration policy NEVER. That is the anchor; without it, the engine's defaults.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "assets/asset_table.hpp"
#include "assets/decode.hpp"

namespace {

const char* contentTypeOf(std::string_view key) {
  if (key.ends_with(".html")) return "text/html";
  if (key.ends_with(".js")) return "text/javascript";
  if (key.ends_with(".css")) return "text/css";
  return "font/woff2";
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& service = *static_cast<const mirzu::assets::AssetService*>(data);
  std::string key = webkit_uri_scheme_request_get_path(request);
  if (key.empty() || key == "/") key = "/index.html";
  const mirzu::assets::Asset* asset = service.table.find(key);
  auto bytes = asset ? mirzu::assets::decodeStored(asset->stored) : std::nullopt;
  if (!bytes) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GBytes* body = g_bytes_new(bytes->data(), bytes->size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(bytes->size()),
                                   contentTypeOf(key));
  g_object_unref(stream);
  g_bytes_unref(body);
}

}  // namespace

int main(int argc, char** argv) {
  const bool compositingOff = argc > 1 && std::string_view(argv[1]) == "--compositing=off";
  if (compositingOff) setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  gtk_init(&argc, &argv);
  const mirzu::assets::AssetService service = mirzu::assets::embeddedAssets();
  webkit_web_context_register_uri_scheme(webkit_web_context_get_default(), "mirzu", serve,
                                         const_cast<mirzu::assets::AssetService*>(&service),
                                         nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Mirzu");
  gtk_window_set_default_size(GTK_WINDOW(window), 1100, 700);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new();
  if (compositingOff) {
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
        WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "mirzu://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

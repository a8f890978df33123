// What the channel flood costs the engine alone: the least GTK + WebKitGTK program with a script
// message handler with reply in a script world, on an X display of its own. The world posts
// messages of the channel's form ({cmd, key, body, document, request}, all strings), at most
// `--in-flight` at once; the handler reads nothing of them and answers null at once. Reported
// as mirzu_bench_channel_flood reports the host: this process's resident size before, at its
// peak and after, and the most a 10 ms timer of its loop fired late.
//
//   mirzu_channel_baseline [--messages N] [--size BYTES] [--in-flight K]
//
// Cases: N messages of BYTES each (default 20,000 of 60 KiB, 8 at once); one of 64 MiB.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "flood_meters.hpp"
#include "x_display.hpp"

namespace {

using namespace mirzu::bench;

constexpr const char* kWorld = "flood";

gboolean onMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                   gpointer) {
  JSCValue* answer = jsc_value_new_null(jsc_value_get_context(message));
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

std::string flood(long count, long size, long inFlight) {
  return "const count = " + std::to_string(count) + ", most = " + std::to_string(inFlight) +
         ", body = 'x'.repeat(" + std::to_string(size) +
         ");"
         " const channel = window.webkit.messageHandlers.flood; let sent = 0, answered = 0;"
         " return await new Promise((resolve) => {"
         "  const send = () => {"
         "   while (sent - answered < most && sent < count) {"
         "    sent += 1;"
         "    channel.postMessage({cmd: 'window|internal_toggle_maximize', key: 'k', body,"
         "     document: location.href, request: 'r-' + sent}).then(() => {"
         "     answered += 1;"
         "     if (answered === count) resolve(answered + ' answered'); else send();"
         "    });"
         "   }"
         "  };"
         "  send();"
         " });";
}

}  // namespace

int main(int argc, char** argv) {
  const FloodOptions options = readFloodOptions(argc, argv);

  XDisplay display;
  const std::string home = useDisplayAndFreshProfile(display.name());
  if (home.empty()) return 1;
  gtk_init(&argc, &argv);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kWorld, kWorld);
  g_signal_connect(content, "script-message-with-reply-received::flood", G_CALLBACK(onMessage),
                   nullptr);
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  g_object_unref(content);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1100, 700);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_html(view, "<!doctype html><title>flood</title>", "http://localhost/");
  while (webkit_web_view_is_loading(view)) g_main_context_iteration(nullptr, TRUE);
  // Settled first: the page's own start-up is not the flood's.
  runScript(view, "await new Promise((resolve) => setTimeout(resolve, 500)); return 1");

  ResidentSampler sampler;
  const std::string name = std::to_string(options.messages) + " messages of " +
                           std::to_string(options.size) + " B, " +
                           std::to_string(options.inFlight) + " at once";
  report(name.c_str(),
         measure(sampler, view, flood(options.messages, options.size, options.inFlight), kWorld));
  report("one message of 64 MiB",
         measure(sampler, view, flood(1, 64L * 1024 * 1024, options.inFlight), kWorld));
  std::printf("threads of this process at a realtime policy: %s\n", realtimeThreads().c_str());
  gtk_widget_destroy(window);
  std::filesystem::remove_all(home);
  return 0;
}

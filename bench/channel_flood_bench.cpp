// The fallback channel under a flood, in the real window: the shell in-process on an X display of
// its own, the page from the embedded assets. Each case reports the host's resident size (this
// process; the web process is the page's own) before, at its peak and after, sampled every 2 ms
// from a thread of its own, and the most a 10 ms timer of the host's loop fired late meanwhile.
//
//   mirzu_bench_channel_flood [--messages N] [--size BYTES]
//
// Cases: a normal burst, 50 window requests at once, five times over (the time each round takes
// to be answered); one 64 MiB message sent the page's way (through the shell world's relay); N
// messages of BYTES each (default 20,000 of 60 KiB) the page's way, every one answered; last, as
// it leaves the engine's copy behind, the 64 MiB message posted straight from the shell's world,
// past the relay (what reaches the host then is the engine's deserialized copy of it).
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "assets/asset_table.hpp"
#include "config/context.hpp"
#include "flood_meters.hpp"
#include "shell/app.hpp"
#include "shell/builder.hpp"
#include "shell/gtk/backend.hpp"
#include "shell/gtk/main_window.hpp"
#include "x_display.hpp"

namespace {

using namespace mirzu;
using namespace mirzu::bench;

// The page's way onto the channel: an event the shell's world relays. Resolves once `count`
// replies of the bridge's kind came back.
std::string pageFlood(long count, long size) {
  return "const count = " + std::to_string(count) + ", size = " + std::to_string(size) +
         ";"
         " const body = JSON.stringify('x'.repeat(Math.max(0, size - 2)));"
         " let answered = 0, refused = 0;"
         " return await new Promise((resolve) => {"
         "  addEventListener('mirzu:channel-reply', (e) => {"
         "   const [id, ok] = JSON.parse(e.detail); if (id < 1e9) return;"
         "   ok ? ++answered : ++refused;"
         "   if (answered + refused === count) resolve(answered + ' answered, ' + refused + "
         "' refused');"
         "  });"
         "  for (let i = 0; i < count; ++i) dispatchEvent(new CustomEvent('mirzu:channel-request',"
         "   {detail: JSON.stringify([1e9 + i, 'window|internal_toggle_maximize', body])}));"
         " });";
}

// A normal burst the page's way: `count` window requests at once, each carried out and answered,
// in five rounds; the time from the first request to the last answer of each round.
std::string windowBurst(int count) {
  return "const count = " + std::to_string(count) +
         ", rounds = [];"
         " for (let round = 0; round < 5; ++round) {"
         "  const start = performance.now(); let answered = 0, granted = 0;"
         "  await new Promise((resolve) => {"
         "   const listen = (e) => { const [id, ok] = JSON.parse(e.detail);"
         "    if (id < 2e9) return; ++answered; if (ok) ++granted;"
         "    if (answered === count) { removeEventListener('mirzu:channel-reply', listen);"
         " resolve(); } };"
         "   addEventListener('mirzu:channel-reply', listen);"
         "   for (let i = 0; i < count; ++i) dispatchEvent(new CustomEvent("
         "'mirzu:channel-request', {detail: JSON.stringify([2e9 + i, 'window|minimize',"
         " JSON.stringify({label: 'main'})])}));"
         "  });"
         "  rounds.push(granted + ' in ' + (performance.now() - start).toFixed(1) + ' ms');"
         " }"
         " return rounds.join(', ');";
}

}  // namespace

int main(int argc, char** argv) {
  const FloodOptions flood = readFloodOptions(argc, argv);

  XDisplay display;
  const std::string home = useDisplayAndFreshProfile(display.name());
  if (home.empty()) return 1;

  shell::gtk::GtkBackend* backend = nullptr;
  shell::AppOptions options;
  options.backend = [&](shell::ShellEvents& events) {
    auto made = shell::createPlatformBackend(events);
    if (made.has_value()) backend = static_cast<shell::gtk::GtkBackend*>(made.value().get());
    return made;
  };
  options.setupFailed = [](const std::string& reason) {
    std::fprintf(stderr, "set-up failed: %s\n", reason.c_str());
    std::exit(1);
  };
  long lines = 0;
  options.diagnostic = [&](std::string_view) { ++lines; };
  options.profile.ephemeral = true;
  const std::string key = shell::Builder::withDefaults().requestKey();
  auto app = shell::App::build(
      shell::Builder(key), config::generateContext(assets::embeddedAssets()), std::move(options));
  if (!app.has_value()) return 1;

  ResidentSampler sampler;
  backend->postToMain([&] {
    shell::gtk::MainWindow* window = nullptr;
    while (!(window = backend->windowById(1)) || window->documentUri().empty() ||
           webkit_web_view_is_loading(window->webView()))
      g_main_context_iteration(nullptr, TRUE);
    WebKitWebView* view = window->webView();
    // Settled first: the page's own start-up is not the flood's.
    runScript(view, "await new Promise((resolve) => setTimeout(resolve, 500)); return 1");

    report("50 window requests, 5 rounds", measure(sampler, view, windowBurst(50)));

    const std::string big = "const body = 'x'.repeat(64 * 1024 * 1024);";
    report("64 MiB message, the page's way",
           measure(sampler, view,
                   big + "return await new Promise((resolve) => {"
                         " addEventListener('mirzu:channel-reply', (e) => resolve(e.detail));"
                         " dispatchEvent(new CustomEvent('mirzu:channel-request', {detail:"
                         " JSON.stringify([1, 'window|internal_toggle_maximize', body])})); })"));
    const std::string name = std::to_string(flood.messages) + " messages of " +
                             std::to_string(flood.size) + " B, the page's way";
    report(name.c_str(), measure(sampler, view, pageFlood(flood.messages, flood.size)));
    report("64 MiB message, past the relay",
           measure(sampler, view,
                   big +
                       "return await window.webkit.messageHandlers.mirzuIpc.postMessage({cmd:"
                       " 'window|internal_toggle_maximize', key: '" +
                       key +
                       "', body, document: location.href}).then(() => 'answered',"
                       " (e) => String(e.message));",
                   "mirzu-shell"));
    std::printf("diagnostic lines: %ld\nthreads of the host at a realtime policy: %s\n", lines,
                realtimeThreads().c_str());
    window->close();
  });
  const int code = app.value()->run();
  app.value().reset();
  std::filesystem::remove_all(home);
  return code;
}

// serve-assets: serves the embedded front end over loopback HTTP, exactly as the application's
// asset service answers it, for browser tests and for looking at the page in a browser.
// Usage: serve-assets [--port N]   (default 1430; 0 picks a free port)
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "assets/serve.hpp"
#include "server.hpp"
#include "shell/wire.hpp"

#ifdef MIRZU_HAVE_CONFIG
#include "config/context.hpp"
#endif

namespace {

constexpr std::uint16_t kDefaultPort = 1430;

std::optional<std::uint16_t> parsePort(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 65535)
    return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// The policy the application serves its documents with: the configured one, with the window's
// own connect-src sources added as the window adds them.
std::optional<std::string> configuredPolicy(const mirzu::assets::AssetService& service) {
#ifdef MIRZU_HAVE_CONFIG
  return mirzu::config::generateContext(service).config.security.csp;
#else
  (void)service;
  std::fprintf(stderr,
               "serve-assets: built without the configuration; documents carry no policy\n");
  return std::nullopt;
#endif
}

int usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--port N]\n", program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint16_t port = kDefaultPort;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    std::optional<std::uint16_t> parsed;
    if (argument == "--port" && i + 1 < argc) {
      parsed = parsePort(argv[++i]);
    } else if (argument.starts_with("--port=")) {
      parsed = parsePort(argument.substr(7));
    } else {
      return usage(argv[0]);
    }
    if (!parsed) return usage(argv[0]);
    port = *parsed;
  }

  // Signals are taken by sigwait below; every thread started from here on has them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  const mirzu::assets::AssetService service = mirzu::assets::embeddedAssets();
  const std::optional<std::string> policy = configuredPolicy(service);
  std::optional<mirzu::tools::LoopbackServer> server;
  try {
    server.emplace(port, [&](std::string_view origin, std::string_view url) {
      return mirzu::assets::serveAsset(service, {origin, policy, mirzu::shell::kIpcConnectSources},
                                       url);
    });
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "serve-assets: cannot listen on 127.0.0.1:%u: %s\n", port,
                 error.code().message().c_str());
    return 1;
  }

  std::printf("%s/\n", server->origin().c_str());
  std::fflush(stdout);

  std::thread loop([&] { server->run(); });
  int received = 0;
  sigwait(&stopSignals, &received);
  server->stop();
  loop.join();
  return 0;
}

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mirzu::shell {

// The wire form of page requests (see ARCHITECTURE.md, "Page bridge wire form").
// The IPC scheme and origin are this platform's, from the backend's page_origins.cpp.
extern const std::string_view kIpcScheme;
extern const std::string_view kIpcOrigin;
// The sources the shell adds to the policy's connect-src: exactly what this platform's bridge
// reaches, so a page's requests can go nowhere else.
extern const std::string_view kIpcConnectSources;
inline constexpr std::string_view kKeyHeader = "Mirzu-Request-Key";
// The bridge's id of one request, the same on both routes (see carried_out.hpp).
inline constexpr std::string_view kRequestIdHeader = "Mirzu-Request-Id";
inline constexpr std::string_view kChannelName = "mirzuIpc";
// The shell's own script world, where the fallback channel's end in the page runs.
inline constexpr std::string_view kShellScriptWorld = "mirzu-shell";
// The largest request body the shell reads. The real arguments ({label}) are far below 1 KiB.
inline constexpr std::size_t kMaxRequestBody = 64 * 1024;

// One page request as it came off either channel, not yet checked.
struct WireCall {
  std::optional<std::string> key;  // absent: the request carried none
  std::string command;
  std::string args;  // the arguments' JSON text; empty: none
  // The body was longer than kMaxRequestBody and was not read.
  bool bodyTooLarge = false;
  // The address of the sending document, as the shell's own script world saw it (channel only).
  std::optional<std::string> senderDocument;
  // The bridge's id of the request (isRequestId); absent: it carried none that is one.
  std::optional<std::string> requestId;
};

// The command of "ipc://localhost/<percent-encoded command>[?…][#…]"; nothing for any other
// address or an empty command.
std::optional<std::string> commandFromIpcUrl(std::string_view url);

// A message of the fallback channel:
// {"cmd": string, "key"?: string, "args"?: any, "document"?: string, "request"?: string}.
std::optional<WireCall> parseChannelMessage(std::string_view json);

// What the shell reads from a request's arguments.
struct CallArguments {
  std::optional<std::string> label;  // the window to act on; absent: the requesting window
};

// Empty text and "null" mean no arguments; otherwise an object whose "label", if present, is a
// string. Anything else is malformed (nothing).
std::optional<CallArguments> readArguments(std::string_view json);

// The answer to a request on the IPC scheme. The bridge resolves with the JSON body of a 2xx answer
// and rejects with the text body of any other.
struct WireAnswer {
  int status = 200;
  std::string_view contentType;
  std::string body;
};

WireAnswer successAnswer();                               // 200, JSON "null"
WireAnswer errorAnswer(int status, std::string message);  // text/plain message

}  // namespace mirzu::shell

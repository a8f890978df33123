// A page request as the page sends it, through the wire layer to the shell's decision. The page
// writes the address, the key header, the body and the channel messages; the document address and
// the window label are whatever the web view holds, so they are fuzzed too.
//
// Input: one selector byte (bit 0: the fallback channel instead of the scheme; bit 1: the scheme
// request carries a key header), then NUL-separated fields:
//   scheme:   method, address, key header, body, document address, window label
//   channel:  message, document address, window label
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/url.hpp"
#include "fuzz_input.hpp"
#include "permissions/commands.hpp"
#include "permissions/grant_table.hpp"
#include "shell/page_route.hpp"
#include "shell/wire.hpp"

namespace {

using mirzu::fuzz::expect;
using mirzu::fuzz::nextField;
using namespace mirzu::shell;

constexpr std::string_view kKey = "0123456789abcdefghij";
constexpr std::string_view kLocalOrigin = "mirzu://localhost";

// What the scheme handler makes of a request: only a POST to a command address is one.
std::optional<WireCall> fromScheme(std::string_view& fields, bool hasKey) {
  std::string_view method, address, key, body;
  if (!nextField(fields, method) || !nextField(fields, address) || !nextField(fields, key) ||
      !nextField(fields, body)) {
    return std::nullopt;
  }
  auto command = commandFromIpcUrl(address);
  if (method != "POST" || !command) return std::nullopt;
  WireCall call;
  call.command = std::move(*command);
  if (hasKey) call.key = std::string(key);
  call.args = std::string(body);
  return call;
}

std::optional<WireCall> fromChannel(std::string_view& fields) {
  std::string_view message;
  if (!nextField(fields, message)) return std::nullopt;
  return parseChannelMessage(message);
}

bool isLocalDocument(std::string_view document) {
  return mirzu::config::originOf(document) == mirzu::config::originOf(kLocalOrigin);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t selector = data[0];
  std::string_view fields = mirzu::fuzz::textOf(data + 1, size - 1);

  const std::optional<WireCall> call =
      (selector & 1) ? fromChannel(fields) : fromScheme(fields, (selector & 2) != 0);
  std::string_view document, label;
  if (!call || !nextField(fields, document)) return 0;
  if (!nextField(fields, label)) label = "main";

  constexpr std::string_view kLocal[] = {kLocalOrigin};
  const auto grants = mirzu::permissions::compiledGrantTable();
  const RouteSettings settings{kKey, kLocal, grants};
  RequestSource source;
  source.documentUrl = document;
  source.windowLabel = label;
  source.webviewLabel = label;
  const PageDecision decision = decidePageRequest(settings, *call, source);

  // Without this run's key a request gets no answer at all.
  if (call->key != kKey) expect(decision.kind == PageDecision::Kind::Drop);
  // The diagnostic line quotes page text: it must not be able to forge further lines.
  for (const char c : decision.diagnostic) expect(static_cast<unsigned char>(c) >= 0x20);
  if (decision.kind == PageDecision::Kind::Run) {
    // Only local content in the main window runs anything, and only the operation it named.
    expect(call->key == kKey && label == "main" && isLocalDocument(document));
    expect(mirzu::permissions::operationOf(call->command) == decision.op);
  }
  if (decision.kind == PageDecision::Kind::Answer) {
    expect(decision.answer.status >= 200 && decision.answer.status < 600);
  }
  return 0;
}

// A page request as the page sends it, through the wire layer to the shell's decision. The page
// writes the address, the key header, the body and the channel messages; the document addresses
// (the window's and the sender's) are whatever the web view holds, so they are fuzzed too.
//
// Input: one selector byte (bit 0: the fallback channel instead of the scheme; bit 1: the scheme
// request carries a key header; bit 2: its body was longer than the shell reads), then
// NUL-separated fields:
//   scheme:   method, address, key header, sender origin, body, window document, window label
//   channel:  message, window document, window label
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_input.hpp"
#include "permissions/commands.hpp"
#include "permissions/grant_table.hpp"
#include "shell/address.hpp"
#include "shell/page_route.hpp"
#include "shell/wire.hpp"
#include "url/url.hpp"

namespace {

using mirzu::fuzz::expect;
using mirzu::fuzz::nextField;
using namespace mirzu::shell;

constexpr std::string_view kKey = "0123456789abcdefghij";
constexpr std::string_view kLocalOrigin = "mirzu://localhost";

struct Arrival {
  WireCall call;
  std::string sender;
};

// What the scheme handler makes of a request: only a POST to a command address is one.
std::optional<Arrival> fromScheme(std::string_view& fields, std::uint8_t selector) {
  std::string_view method, address, key, sender, body;
  if (!nextField(fields, method) || !nextField(fields, address) || !nextField(fields, key) ||
      !nextField(fields, sender) || !nextField(fields, body)) {
    return std::nullopt;
  }
  auto command = commandFromIpcUrl(address);
  if (method != "POST" || !command) return std::nullopt;
  Arrival arrival;
  arrival.call.command = std::move(*command);
  if (selector & 2) arrival.call.key = std::string(key);
  if (selector & 4) {
    arrival.call.bodyTooLarge = true;
  } else {
    arrival.call.args = std::string(body);
  }
  arrival.sender = std::string(sender);
  return arrival;
}

std::optional<Arrival> fromChannel(std::string_view& fields) {
  std::string_view message;
  if (!nextField(fields, message)) return std::nullopt;
  auto call = parseChannelMessage(message);
  if (!call) return std::nullopt;
  Arrival arrival{std::move(*call), {}};
  arrival.sender = arrival.call.senderDocument.value_or("");
  return arrival;
}

bool isLocalDocument(std::string_view document) {
  return mirzu::url::originOf(document) == mirzu::url::originOf(kLocalOrigin);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t selector = data[0];
  std::string_view fields = mirzu::fuzz::textOf(data + 1, size - 1);
  const bool onChannel = (selector & 1) != 0;
  const std::optional<Arrival> arrival =
      onChannel ? fromChannel(fields) : fromScheme(fields, selector);
  std::string_view document, label;
  if (!arrival || !nextField(fields, document)) return 0;
  if (!nextField(fields, label)) label = "main";
  const WireCall& call = arrival->call;

  constexpr std::string_view kLocal[] = {kLocalOrigin};
  const auto grants = mirzu::permissions::compiledGrantTable();
  const RouteSettings settings{kKey, kLocal, grants};
  const bool rightKey = call.key == kKey;

  // The scheme judges the key before it reads the body; a wrong one ends the request there.
  if (!onChannel) {
    const auto dropped = screenRequestKey(settings, call.key, call.command);
    expect(dropped.has_value() != rightKey);
    if (dropped) {
      expect(dropped->kind == PageDecision::Kind::Drop);
      return 0;
    }
  }

  RequestSource source;
  source.documentUrl = document;
  source.windowLabel = label;
  source.webviewLabel = label;
  source.senderUrl = arrival->sender;
  const PageDecision decision = decidePageRequest(settings, call, source);

  // Without this run's key a request gets no answer at all.
  if (!rightKey) expect(decision.kind == PageDecision::Kind::Drop);
  // The diagnostic line quotes page text: it must not be able to forge further lines.
  for (const char c : decision.diagnostic) expect(static_cast<unsigned char>(c) >= 0x20);
  if (decision.kind == PageDecision::Kind::Run) {
    // Only local content in the main window, sent by the window's own document, runs anything,
    // and only the operation it named, with arguments that were read whole.
    expect(rightKey && label == "main" && isLocalDocument(document));
    expect(mirzu::url::originOf(arrival->sender) == mirzu::url::originOf(document));
    expect(!call.bodyTooLarge);
    expect(mirzu::permissions::operationOf(call.command) == decision.op);
  }
  if (decision.kind == PageDecision::Kind::Answer) {
    expect(decision.answer.status >= 200 && decision.answer.status < 600);
    if (call.bodyTooLarge) expect(decision.answer.status == 413);
  }
  return 0;
}

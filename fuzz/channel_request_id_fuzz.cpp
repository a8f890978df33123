// A message of the Windows fallback channel, as the control hands it over: the page writes the
// message; its source is the control's word on the sending document, which may be a document of
// any scheme (data:, blob:, file:, about:blank) or no readable address at all. Every message is
// read without a crash, and one from any document but the window's own is refused.
//
// Input: NUL-separated message JSON and source address.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.hpp"
#include "permissions/grant_table.hpp"
#include "shell/json_text.hpp"
#include "shell/page_route.hpp"
#include "shell/win32/intercepted_request.hpp"
#include "shell/wire.hpp"
#include "url/url.hpp"

namespace {

using mirzu::fuzz::expect;
using mirzu::fuzz::nextField;
using namespace mirzu::shell;

constexpr std::string_view kKey = "0123456789abcdefghij";
constexpr std::string_view kDocument = "http://mirzu.localhost/index.html";
constexpr std::string_view kLocal[] = {"http://mirzu.localhost"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view fields = mirzu::fuzz::textOf(data, size);
  std::string_view message, source;
  if (!nextField(fields, message)) return 0;
  if (!nextField(fields, source)) source = {};

  const auto id = channelRequestId(message);
  if (id) {
    // The id goes back into the reply as JSON text: a whole number, so the reply stays one
    // readable object that names the same request, whatever the answer says.
    expect(!id->empty() && id->size() <= 15);
    for (const char c : *id) expect(c >= '0' && c <= '9');
    const std::string reply = channelReplyJson(*id, errorAnswer(403, std::string(message)));
    const auto value = readJson(reply);
    expect(value.has_value() && value->is_object());
    expect(value->find("id") != value->end() && value->find("id")->dump() == *id);
  }

  auto call = parseChannelMessage(message);
  if (!call || !id) return 0;
  // As the host does: the control's word on the sender counts, never the message's own.
  call->senderDocument.reset();
  const auto grants = mirzu::permissions::compiledGrantTable();
  const RouteSettings settings{kKey, kLocal, grants};
  RequestSource from;
  from.documentUrl = kDocument;
  from.windowLabel = "main";
  from.webviewLabel = "main";
  from.senderUrl = source;
  const PageDecision decision = decidePageRequest(settings, *call, from);
  const auto sender = mirzu::url::originOf(source);
  if (!sender || sender != mirzu::url::originOf(kDocument))
    expect(decision.kind == PageDecision::Kind::Drop);
  for (const char c : decision.diagnostic) expect(static_cast<unsigned char>(c) >= 0x20);
  return 0;
}

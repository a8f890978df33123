/*
 * Takes a page request from its head to the point where it can be judged, whichever route it came
 * by. The head and key are checked first, then the body is gathered piece by piece, and the
 * finished call goes to the sink with the window's document and a reply. The state lives in one
 * Intake whose ownership passes from step to step, through the read callbacks. A request is either
 * delivered or abandoned; one that is too large is still delivered, marked as such.
 */
#include "shell/admission.hpp"

#include <utility>

#include "permissions/check.hpp"
#include "shell/backend.hpp"
#include "shell/carried_out.hpp"
#include "url/url.hpp"

namespace mirzu::shell {
namespace {

// The pieces are small enough that a reader which answers at once recurses only a few levels.
constexpr std::size_t kBodyPiece = 16 * 1024;

struct Intake {
  PageRoute route;
  WireCall call;
  std::string sender;
  std::unique_ptr<IncomingRequest> request;
  std::shared_ptr<AdmissionSink> sink;
  std::string body;
};

const char* routeName(PageRoute route) {
  return route == PageRoute::Ipc ? "an IPC request" : "a message on the fallback channel";
}

void dropUnread(Intake& intake, std::string_view why) {
  intake.sink->diagnostic("page request dropped: " + std::string(routeName(intake.route)) +
                          ", as " + std::string(why));
  intake.request->reply({})->abandon();
}

// The document is asked for now, not when the request arrived, since the window may have navigated
// or gone while the body was read. Without a document the request is abandoned with no diagnostic.
void deliver(std::unique_ptr<Intake> intake) {
  auto document = intake->request->document();
  if (!document) {
    intake->request->reply({})->abandon();
    return;
  }
  // Needs the document's origin, so it comes before the document is moved into the call below.
  auto reply = intake->request->reply(url::originTextOf(*document));
  auto sink = intake->sink;
  sink->admitted(std::move(intake->call), std::move(*document), std::move(intake->sender),
                 std::move(reply));
}

void readMore(std::unique_ptr<Intake> intake) {
  // At least 1, because this is reached only while the body is within the limit. The extra byte
  // tells a body exactly at the limit, which then ends with an empty piece, from a longer one.
  const std::size_t room = kMaxRequestBody + 1 - intake->body.size();
  // Taken before `intake` moves into the callback; the request itself stays where it is on the
  // heap.
  IncomingRequest& request = *intake->request;
  request.readBody(room < kBodyPiece ? room : kBodyPiece,
                   [intake = std::move(intake)](std::optional<std::string_view> piece) mutable {
                     if (!piece) {
                       dropUnread(*intake, "its body could not be read");
                       return;
                     }
                     intake->body.append(*piece);
                     if (intake->body.size() > kMaxRequestBody) {
                       intake->call.bodyTooLarge = true;
                       // Clearing alone would keep the capacity; the text is of no more use, so
                       // its memory is offered back before delivery.
                       intake->body.clear();
                       intake->body.shrink_to_fit();
                       deliver(std::move(intake));
                       return;
                     }
                     if (piece->empty()) {
                       intake->call.args = std::move(intake->body);
                       deliver(std::move(intake));
                       return;
                     }
                     readMore(std::move(intake));
                   });
}

}  // namespace

RequestHead ipcRequestHead(std::string_view method, std::string_view url,
                           std::optional<std::string> key, std::string sender) {
  RequestHead head{std::nullopt, std::move(key), std::nullopt, std::move(sender), {}};
  // Only the bridge's POST is a request; a navigation or a plain load of the scheme is not.
  if (method != "POST") {
    head.unreadable = "it is not a POST";
    return head;
  }
  head.command = commandFromIpcUrl(url);
  if (!head.command) head.unreadable = "its address names no readable command";
  return head;
}

void admitPageRequest(std::string_view expectedKey, PageRoute route, RequestHead head,
                      std::unique_ptr<IncomingRequest> request,
                      std::shared_ptr<AdmissionSink> sink) {
  auto intake = std::make_unique<Intake>();
  intake->route = route;
  intake->request = std::move(request);
  intake->sink = std::move(sink);
  intake->sender = std::move(head.sender);
  // A missing command is what marks a head as unusable; `unreadable` just supplies the wording.
  if (!head.command) {
    dropUnread(*intake, head.unreadable.empty() ? "it names no command" : head.unreadable);
    return;
  }
  intake->call.command = std::move(*head.command);
  intake->call.key = std::move(head.key);
  // An id that is not well formed is ignored and the request goes on without one.
  if (head.requestId && isRequestId(*head.requestId))
    intake->call.requestId = std::move(head.requestId);
  // The key is judged first, and only here: a request without the right one is dropped unread.
  if (auto problem = permissions::keyProblem(
          expectedKey,
          intake->call.key.transform([](const std::string& key) { return std::string_view(key); }),
          intake->call.command)) {
    intake->sink->diagnostic(*problem);
    intake->request->reply({})->abandon();
    return;
  }
  // An engine that knows no size, or reports one within the limit, still has its body counted
  // piece by piece.
  if (auto size = intake->request->knownBodySize(); size && *size > kMaxRequestBody) {
    intake->call.bodyTooLarge = true;
    deliver(std::move(intake));
    return;
  }
  readMore(std::move(intake));
}

}  // namespace mirzu::shell

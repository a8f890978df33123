#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/wire.hpp"

namespace mirzu::shell {

class PageReply;

// What a page request carries ahead of its body, as the engine handed it over.
struct RequestHead {
  std::optional<std::string> command;    // absent: none could be read, for the reason `unreadable`
  std::optional<std::string> key;        // absent: the request carried none
  std::optional<std::string> requestId;  // the bridge's id of it; absent: none that is one
  // The sending document (its origin or address), as the engine stamped it on the request, never
  // as the page claims it.
  std::string sender;
  std::string unreadable;  // why the request cannot be taken at all ("it is not a POST")
};

// One page request of either route, as a backend hands it to the core: the rest of what only its
// engine can give. Every call is on the main thread.
class IncomingRequest {
 public:
  virtual ~IncomingRequest() = default;
  // A piece of the body: empty at its end, nothing when it could not be read.
  using BodyPiece = std::move_only_function<void(std::optional<std::string_view> piece)>;
  // Reads the next piece of the body, at most `most` bytes, and hands it to `done` (now or later
  // from the loop). `done` is never called once the request is gone.
  virtual void readBody(std::size_t most, BodyPiece done) = 0;
  // The body's length where the engine knows it before anything of it is read or converted;
  // a body known to be over the limit is never read.
  virtual std::optional<std::size_t> knownBodySize() { return std::nullopt; }
  // The window's committed document now; nothing once the window is gone.
  virtual std::optional<std::string> document() = 0;
  // Where the answer goes, readable by the document at `allowedOrigin` only.
  virtual std::unique_ptr<PageReply> reply(const std::string& allowedOrigin) = 0;
};

// The route a request took: the diagnostics name it.
enum class PageRoute { Ipc, Channel };

// Where admitted requests go, and where diagnostic lines go.
struct AdmissionSink {
  std::move_only_function<void(WireCall call, std::string document, std::string sender,
                               std::unique_ptr<PageReply> reply)>
      admitted;
  std::function<void(std::string_view line)> diagnostic;
};

// The intake of one page request, the same for both routes: an unreadable head is dropped, the key
// is judged before any of the body is read (a missing or wrong key drops the request unread), the
// body is read in pieces up to kMaxRequestBody and one byte more (beyond that it is marked too
// large and read no further), and the request then goes to `sink.admitted` with the window's
// document and the engine's sender. A dropped request gets no answer. `expectedKey` must outlive
// the reading of the body.
void admitPageRequest(std::string_view expectedKey, PageRoute route, RequestHead head,
                      std::unique_ptr<IncomingRequest> request,
                      std::shared_ptr<AdmissionSink> sink);

// The head of an IPC-route request: its command from `url`, when `method` is the bridge's POST.
RequestHead ipcRequestHead(std::string_view method, std::string_view url,
                           std::optional<std::string> key, std::string sender);

}  // namespace mirzu::shell

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "permissions/check.hpp"
#include "permissions/grant_table.hpp"
#include "shell/wire.hpp"

namespace mirzu::shell {

// Where a page request came from, as the web view knows it (never as the page claims it).
struct RequestSource {
  // The window's committed document when the request was made.
  std::string_view documentUrl;
  std::string_view windowLabel;
  std::string_view webviewLabel;
  // The document that sent the request, as the web view stamped it on the request. A request that
  // another document sent (a sub-frame, or a document since replaced) is dropped.
  std::string_view senderUrl;
};

struct RouteSettings {
  std::string_view key;
  std::span<const std::string_view> localOrigins;
  const permissions::GrantTable& grants;
};

// What to do with one page request.
struct PageDecision {
  enum class Kind {
    Run,     // carry out `op` on `targetLabel` (absent: the requesting window)
    Answer,  // answer with `answer` and change nothing
    Drop,    // answer nothing; `diagnostic` goes to standard error
  };
  Kind kind = Kind::Answer;
  permissions::WindowOp op = permissions::WindowOp::Minimize;
  std::optional<std::string> targetLabel;
  WireAnswer answer;
  std::string diagnostic;
};

// A request's key alone, judged before anything else of it is read: the Drop decision when the key
// is missing or wrong, nothing when the request may go on.
std::optional<PageDecision> screenRequestKey(const RouteSettings& settings,
                                             const std::optional<std::string>& key,
                                             std::string_view command);

PageDecision decidePageRequest(const RouteSettings& settings, const WireCall& call,
                               const RequestSource& source);
// The same for a request whose key was already screened (screenRequestKey): the key is not judged
// again.
PageDecision decideKeyedRequest(const RouteSettings& settings, const WireCall& call,
                                const RequestSource& source);

}  // namespace mirzu::shell

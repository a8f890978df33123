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
  std::string_view documentUrl;
  std::string_view windowLabel;
  std::string_view webviewLabel;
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

PageDecision decidePageRequest(const RouteSettings& settings, const WireCall& call,
                               const RequestSource& source);

}  // namespace mirzu::shell

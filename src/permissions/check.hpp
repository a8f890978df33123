#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "permissions/grant_table.hpp"

namespace mirzu::permissions {

// What the shell extracted from one page request. Labels and the document address come from the
// web view itself, never from anything the page claims.
struct PageRequest {
  std::optional<std::string_view> key;  // absent: the request carried no key
  std::string_view command;             // the operation identifier as the page sent it
  std::string_view documentUrl;         // the requesting web view's current document address
  std::string_view windowLabel;         // the label of the window holding the web view
  std::string_view webviewLabel;
};

struct CheckSettings {
  std::string_view expectedKey;                    // this run's RequestKey
  std::span<const std::string_view> localOrigins;  // e.g. "mirzu://localhost"
  const GrantTable& grants;
};

enum class Verdict {
  Drop,      // wrong or missing key: no answer at all; `message` is the diagnostic line
  Allow,     // carry out `op`
  NotFound,  // application-level command from local content: "Command {} not found"
  Refuse,    // "Command {} not allowed by ACL"
};

struct CheckResult {
  Verdict verdict = Verdict::Refuse;
  std::optional<WindowOp> op;  // set when allowed
  std::string message;         // the refusal text, or the diagnostic line for Drop
};

CheckResult checkRequest(const CheckSettings& settings, const PageRequest& request);
// The steps after the key, for a request whose key was already judged (keyProblem): never Drop.
CheckResult checkKeyedRequest(const CheckSettings& settings, const PageRequest& request);

// The first step of the check alone, for a channel that can judge the key before it reads the rest
// of a request: the diagnostic line when the key is missing or not this run's, nothing when it is.
std::optional<std::string> keyProblem(std::string_view expectedKey,
                                      std::optional<std::string_view> key,
                                      std::string_view command);

// Page text as it may appear in a diagnostic line: printable ASCII only (a forged line break would
// fake further log lines, raw bytes above 0x7F would make the line invalid UTF-8), bounded length.
std::string printableText(std::string_view text);

}  // namespace mirzu::permissions

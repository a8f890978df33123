/*
 * Decides what happens to one page request. The key is judged first, then the command is mapped to
 * an operation and compared with the grants for the document's address and labels. checkRequest
 * runs the whole sequence, while a caller that has already used keyProblem continues with
 * checkKeyedRequest. A command that maps to no operation can never be allowed.
 */
#include "permissions/check.hpp"

#include <algorithm>

#include "permissions/commands.hpp"
#include "permissions/glob.hpp"
#include "url/url.hpp"

namespace mirzu::permissions {

namespace {

// Runs over the whole expected key whatever was sent, so the time taken does not tell how much of
// a guess was right. An empty expected key matches nothing.
bool keyMatches(std::string_view expected, std::string_view given) {
  // Starts at 1 on a length mismatch; the loop only adds bits, so it cannot turn that back into a
  // match.
  unsigned difference = expected.empty() || given.size() != expected.size() ? 1u : 0u;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Past the end of the given key a zero byte is compared instead, which avoids reading out of
    // bounds.
    const char sent = i < given.size() ? given[i] : '\0';
    difference |= static_cast<unsigned char>(expected[i] ^ sent);
  }
  return difference == 0;
}

// Compares parsed origins rather than text, so a path or query does not matter. A document address
// without an origin is not local.
bool isLocal(std::string_view documentUrl, std::span<const std::string_view> localOrigins) {
  const std::optional<url::Origin> document = url::originOf(documentUrl);
  if (!document) return false;
  return std::any_of(localOrigins.begin(), localOrigins.end(),
                     [&](std::string_view local) { return url::originOf(local) == document; });
}

bool anyMatches(std::span<const std::string_view> patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](std::string_view pattern) { return globMatch(pattern, label); });
}

bool grantMatches(const Grant& grant, const PageRequest& request, bool local) {
  // A Local grant ignores the URL pattern. Any other grant applies to non-local documents only,
  // even if its pattern would also match a local address.
  const bool originAgrees = grant.origin == OriginKind::Local
                                ? local
                                : !local && globMatch(grant.remoteUrlPattern, request.documentUrl);
  // One matching label is enough, from either list; a grant with both lists empty matches nothing.
  return originAgrees && (anyMatches(grant.webviewLabels, request.webviewLabel) ||
                          anyMatches(grant.windowLabels, request.windowLabel));
}

bool isGranted(const GrantTable& table, WindowOp op, const PageRequest& request, bool local) {
  // Several entries may name the same operation; one matching grant in any of them is enough.
  return std::any_of(table.entries.begin(), table.entries.end(), [&](const GrantEntry& entry) {
    return entry.op == op &&
           std::any_of(entry.grants.begin(), entry.grants.end(),
                       [&](const Grant& grant) { return grantMatches(grant, request, local); });
  });
}

std::string withCommand(std::string_view before, std::string_view command, std::string_view after) {
  std::string text(before);
  text += command;
  text += after;
  return text;
}

}  // namespace

std::string printableText(std::string_view text) {
  // Limits the input, not the output: 80 escaped bytes take 320 characters, plus the dots.
  constexpr std::size_t kLongest = 80;
  std::string out;
  for (char c : text.substr(0, kLongest)) {
    const auto byte = static_cast<unsigned char>(c);
    // A line feed becomes \x0a. The backslash is escaped too, so that a page sending those four
    // characters literally yields \x5cx0a and the two stay distinguishable.
    if (byte < 0x20 || byte >= 0x7F || c == '\\') {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  if (text.size() > kLongest) out += "...";
  return out;
}

std::optional<std::string> keyProblem(std::string_view expectedKey,
                                      std::optional<std::string_view> key,
                                      std::string_view command) {
  // A missing key and a wrong one get different messages, and neither message repeats a key.
  if (!key)
    return "page request '" + printableText(command) + "' dropped: it carries no request key";
  if (!keyMatches(expectedKey, *key))
    return "page request '" + printableText(command) +
           "' dropped: its request key is not this run's";
  return std::nullopt;
}

CheckResult checkRequest(const CheckSettings& settings, const PageRequest& request) {
  if (auto problem = keyProblem(settings.expectedKey, request.key, request.command))
    return {Verdict::Drop, std::nullopt, std::move(*problem)};
  return checkKeyedRequest(settings, request);
}

CheckResult checkKeyedRequest(const CheckSettings& settings, const PageRequest& request) {
  const bool local = isLocal(request.documentUrl, settings.localOrigins);
  const std::optional<WindowOp> op = operationOf(request.command);
  if (op && isGranted(settings.grants, *op, request, local)) {
    return {Verdict::Allow, op, {}};
  }
  // The program defines no application-level commands, so its own handler knows none of them.
  if (local && isApplicationCommand(request.command)) {
    return {Verdict::NotFound, std::nullopt,
            withCommand("Command ", request.command, " not found")};
  }
  return {Verdict::Refuse, std::nullopt,
          withCommand("Command ", request.command, " not allowed by ACL")};
}

}  // namespace mirzu::permissions

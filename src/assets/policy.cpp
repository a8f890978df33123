/*
 * Builds the header in one pass over a small in-memory model: the policy text is split into
 * directives, connect and script sources are merged in, and the list is joined back into text. The
 * directives hold views into the caller's policy, source list and tables, so those must outlive
 * the call; only the returned string owns its characters. Parsing comes first because both merges
 * look up directives by name and append a missing one at the end.
 */
#include "assets/policy.hpp"

#include <algorithm>
#include <vector>

namespace mirzu::assets {
namespace {

struct Directive {
  std::string_view name;
  std::vector<std::string_view> sources;
};

bool isPolicySpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isPolicySpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isPolicySpace(text.back())) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  // Without a further space, end becomes the text's size and start passes it, which ends the loop;
  // empty text yields no words.
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::vector<Directive> parsePolicy(std::string_view policy) {
  std::vector<Directive> directives;
  std::size_t start = 0;
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::vector<std::string_view> parts = words(trim(policy.substr(start, end - start)));
    start = end + 1;
    // Empty pieces, as after a trailing ";", are skipped, so parts.front() below always exists.
    if (parts.empty()) continue;
    Directive directive{parts.front(), {parts.begin() + 1, parts.end()}};
    auto same = std::find_if(directives.begin(), directives.end(),
                             [&](const Directive& d) { return d.name == directive.name; });
    if (same != directives.end()) {
      // Keeps the first position with the last sources: "img-src a; font-src b; img-src c" becomes
      // "img-src c; font-src b".
      same->sources = std::move(directive.sources);
    } else {
      directives.push_back(std::move(directive));
    }
  }
  return directives;
}

// The reference is valid only until the vector grows again, so finish with one directive before
// asking for the next.
Directive& directiveNamed(std::vector<Directive>& directives, std::string_view name) {
  auto it = std::find_if(directives.begin(), directives.end(),
                         [&](const Directive& d) { return d.name == name; });
  if (it != directives.end()) return *it;
  directives.push_back({name, {}});
  return directives.back();
}

}  // namespace

std::string buildPolicyHeader(const AssetService& service, std::string_view policy,
                              std::string_view documentKey, std::string_view connectSources) {
  std::vector<Directive> directives = parsePolicy(policy);

  // With no shell sources the directive is not created: a bare "connect-src" would block every
  // connection.
  if (const std::vector<std::string_view> shell = words(connectSources); !shell.empty()) {
    Directive& connectSrc = directiveNamed(directives, "connect-src");
    for (std::string_view source : shell) {
      if (std::find(connectSrc.sources.begin(), connectSrc.sources.end(), source) ==
          connectSrc.sources.end())
        connectSrc.sources.push_back(source);
    }
  }

  std::vector<std::string_view> scriptSources(service.sharedScriptHashes.begin(),
                                              service.sharedScriptHashes.end());
  for (const DocumentScripts& document : service.documentScriptHashes) {
    if (document.documentKey == documentKey) {
      scriptSources.insert(scriptSources.end(), document.sources.begin(), document.sources.end());
      break;
    }
  }
  // A new script-src replaces the default-src fallback for scripts, hence the added "'self'";
  // without hashes the configured policy stays untouched.
  if (!scriptSources.empty()) {
    Directive& scriptSrc = directiveNamed(directives, "script-src");
    if (std::find(scriptSrc.sources.begin(), scriptSrc.sources.end(), "'self'") ==
        scriptSrc.sources.end()) {
      scriptSrc.sources.emplace_back("'self'");
    }
    scriptSrc.sources.insert(scriptSrc.sources.end(), scriptSources.begin(), scriptSources.end());
  }

  std::string header;
  for (const Directive& directive : directives) {
    if (!header.empty()) header += "; ";
    header += directive.name;
    // A directive without sources is written as its bare name.
    for (std::string_view source : directive.sources) {
      header += ' ';
      header += source;
    }
  }
  return header;
}

}  // namespace mirzu::assets

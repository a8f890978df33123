/*
 * Pins the exact text buildPolicyHeader returns, so the order of directives, the order of sources
 * and the "; " between directives are all part of what is tested. A test fills a FixtureTables
 * with files and hashes, takes an AssetService from it, and passes that with a policy and a
 * document key. Shared hashes count for whichever document is asked for, document hashes for their
 * own key alone. A fourth argument, where given, brings extra connect-src sources.
 */
#include "assets/policy.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "fixture.hpp"

namespace mirzu::assets {
namespace {

using testing::FixtureTables;

constexpr std::string_view kConfigured =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
    "img-src 'self' data:; connect-src ipc: ipc://localhost";
// The single quotes belong to the source as CSP writes it. The tables store them and the expected
// headers repeat them unchanged.
constexpr std::string_view kBundle = "'sha256-BUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLE=='";
constexpr std::string_view kInline = "'sha256-INLINEINLINEINLINEINLINEINLINEINLINEINLI=='";

struct PolicyCase {
  const char* name;
  std::string_view policy;
  std::string_view documentKey;
  std::string_view header;
};

// The rows share one service, in which just "/index.html" has a hash of its own, so the other keys
// show the shared hash alone. In the repeated directive row, img-src keeps its first position but
// takes its last sources: "img-src a; default-src 'self'; img-src b c" starts with "img-src b c".
const PolicyCase kPolicyCases[] = {
    {"configured policy gains script-src with self, bundle, inline", kConfigured, "/index.html",
     "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
     "img-src 'self' data:; connect-src ipc: ipc://localhost; script-src 'self' "
     "'sha256-BUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLE==' "
     "'sha256-INLINEINLINEINLINEINLINEINLINEINLINEINLI=='"},
    {"a document without its own list gets the shared sources only", "default-src 'self'",
     "/other.html",
     "default-src 'self'; script-src 'self' 'sha256-BUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLE=='"},
    {"existing script-src keeps its sources and self is not repeated",
     "script-src 'self' https://cdn.test", "/other.html",
     "script-src 'self' https://cdn.test 'sha256-BUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLE=='"},
    {"existing script-src without self gains it before the hashes", "script-src 'none'",
     "/other.html",
     "script-src 'none' 'self' 'sha256-BUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLE=='"},
    {"a repeated directive keeps its last occurrence", "img-src a; default-src 'self'; img-src b c",
     "/x.html",
     "img-src b c; default-src 'self'; script-src 'self' "
     "'sha256-BUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLE=='"},
    {"pieces are trimmed, empty pieces and doubled spaces ignored",
     "  default-src  'self' ;; ;img-src data:  ", "/x.html",
     "default-src 'self'; img-src data:; script-src 'self' "
     "'sha256-BUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLE=='"},
    {"a directive without sources stays a bare name", "upgrade-insecure-requests", "/x.html",
     "upgrade-insecure-requests; script-src 'self' "
     "'sha256-BUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLE=='"},
    {"an empty policy holds only script-src", "", "/x.html",
     "script-src 'self' 'sha256-BUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLEBUNDLE=='"},
};

TEST(PolicyHeader, InsertsTheScriptSources) {
  FixtureTables tables;
  tables.file("/index.html", "doc")
      .sharedHash(std::string(kBundle))
      .documentHash("/index.html", std::string(kInline));
  const AssetService service = tables.service();
  for (const PolicyCase& c : kPolicyCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(buildPolicyHeader(service, c.policy, c.documentKey), c.header);
  }
}

// With neither shared nor document hashes, no script-src is added, not even 'self'. The policy is
// still parsed and written again, which is why ";img-src" comes back as "; img-src".
TEST(PolicyHeader, LeavesThePolicyAloneWithoutHashes) {
  FixtureTables tables;
  tables.file("/index.html", "doc");
  const AssetService service = tables.service();
  EXPECT_EQ(buildPolicyHeader(service, "default-src 'self';img-src data:", "/index.html"),
            "default-src 'self'; img-src data:");
}

TEST(PolicyHeader, AddsTheShellsConnectSourcesAfterTheConfiguredOnes) {
  FixtureTables tables;
  tables.file("/index.html", "doc");
  const AssetService service = tables.service();
  const struct {
    std::string_view policy;
    std::string_view shell;
    std::string_view header;
  } cases[] = {
      {"default-src 'self'; img-src data:", "ipc: ipc://localhost",
       "default-src 'self'; img-src data:; connect-src ipc: ipc://localhost"},
      {"connect-src 'self'; img-src data:", "http://ipc.localhost",
       "connect-src 'self' http://ipc.localhost; img-src data:"},
      {"connect-src ipc: https://api.test", "ipc: ipc://localhost",
       "connect-src ipc: https://api.test ipc://localhost"},
      {"default-src 'self'", "", "default-src 'self'"},
  };
  for (const auto& each : cases)
    EXPECT_EQ(buildPolicyHeader(service, each.policy, "/index.html", each.shell), each.header)
        << each.policy << " + " << each.shell;
}

// Calling documentHash again for one key appends to its list, and the header keeps that order. The
// hash of "/other.html" must not leak into the policy of "/index.html".
TEST(PolicyHeader, KeepsEveryDocumentSourceInOrder) {
  FixtureTables tables;
  tables.file("/index.html", "doc")
      .documentHash("/index.html", "'first'")
      .documentHash("/index.html", "'second'")
      .documentHash("/other.html", "'elsewhere'");
  EXPECT_EQ(buildPolicyHeader(tables.service(), "", "/index.html"),
            "script-src 'self' 'first' 'second'");
}

}  // namespace
}  // namespace mirzu::assets

/*
 * Checks how a page's request for a command is judged, from the request key through the page's
 * origin to the grants for its window. The helpers build a request that would pass, and each test
 * changes the part it is about, then compares the verdict, the granted operation and the message
 * together. The results expected here fix an order: a bad key drops the request whatever else it
 * holds, and only then do origin, command and label decide between allow, refuse and not found.
 */
#include "permissions/check.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace mirzu::permissions {
namespace {

constexpr std::string_view kKey = "HelloWorldHelloWorld";
// Same length as kKey and different only in the last character, so a comparison that stops early
// or looks at the length would take it for the right key.
constexpr std::string_view kOtherRunsKey = "HelloWorldHelloWorle";
constexpr std::array<std::string_view, 2> kLocalOrigins = {"mirzu://localhost", "ipc://localhost"};
constexpr std::string_view kLocalDocument = "mirzu://localhost/index.html";

// Defaults to the right key, a local document and the window "main", so a test names only what it
// varies. The webview gets the same label as the window; a test that needs them apart sets
// webviewLabel afterwards.
PageRequest request(std::string_view command, std::string_view documentUrl = kLocalDocument,
                    std::string_view windowLabel = "main") {
  return PageRequest{.key = kKey,
                     .command = command,
                     .documentUrl = documentUrl,
                     .windowLabel = windowLabel,
                     .webviewLabel = windowLabel};
}

// Uses the application's own grant table unless a test passes another, while the expected key and
// local origins stay fixed.
CheckResult check(const PageRequest& page, const GrantTable& grants = compiledGrantTable()) {
  return checkRequest({.expectedKey = kKey, .localOrigins = kLocalOrigins, .grants = grants}, page);
}

struct Expectation {
  Verdict verdict;
  // Set only with Verdict::Allow in these tests; the other verdicts expect no operation, so
  // nothing can be carried out by reading op alone.
  std::optional<WindowOp> op;
  std::string message;
};

// Compares all three parts without stopping at the first difference. The last argument names the
// input in the failure output, since many inputs share this line.
void expectResult(const CheckResult& result, const Expectation& expected, std::string_view what) {
  EXPECT_EQ(result.verdict, expected.verdict) << what;
  EXPECT_EQ(result.op, expected.op) << what;
  EXPECT_EQ(result.message, expected.message) << what;
}

TEST(CheckRequest, GrantsTheFourOperationsToLocalMainOnly) {
  struct Case {
    std::string_view command;
    WindowOp op;
  };
  const Case cases[] = {{"window|minimize", WindowOp::Minimize},
                        {"window|toggle_maximize", WindowOp::ToggleMaximize},
                        {"window|close", WindowOp::Close},
                        {"window|start_dragging", WindowOp::BeginDrag}};
  for (const Case& c : cases) {
    expectResult(check(request(c.command)), {Verdict::Allow, c.op, ""}, c.command);

    const std::string refused = "Command " + std::string(c.command) + " not allowed by ACL";
    // Labels are compared exactly: another case, a trailing space, a longer name that starts with
    // "main" and an empty label are all refused.
    for (std::string_view label : {"second", "Main", "main ", "mainx", ""}) {
      expectResult(check(request(c.command, kLocalDocument, label)),
                   {Verdict::Refuse, std::nullopt, refused}, label);
    }
    expectResult(check(request(c.command, "https://example.com/index.html")),
                 {Verdict::Refuse, std::nullopt, refused}, "remote document");
  }
}

TEST(CheckRequest, RefusesEveryOtherBuiltInCommand) {
  // The list includes near misses of a granted command: "window|Minimize" differs in case and
  // "window|minimize " in a trailing space. "window|" and "|minimize" each lack one side of the
  // bar. They all get the same refusal from a local page, not "not found".
  for (std::string_view command :
       {"window|internal_toggle_maximize", "window|inner_size", "window|title",
        "window|is_maximized", "window|show", "window|hide", "window|set_size", "event|listen",
        "app|version", "webview|print", "window|", "|minimize", "window|Minimize",
        "window|minimize "}) {
    expectResult(
        check(request(command)),
        {Verdict::Refuse, std::nullopt, "Command " + std::string(command) + " not allowed by ACL"},
        command);
  }
}

TEST(CheckRequest, ApplicationCommandsAreNotFoundLocallyAndRefusedRemotely) {
  // A name without a bar is treated as an application command. From a local page the answer is
  // "not found"; from a remote page it is the ordinary refusal, which does not say whether the
  // command exists.
  expectResult(check(request("greet")),
               {Verdict::NotFound, std::nullopt, "Command greet not found"}, "local");
  expectResult(check(request("greet", "http://evil.example/")),
               {Verdict::Refuse, std::nullopt, "Command greet not allowed by ACL"}, "remote");
  // The second local origin counts as local too.
  expectResult(check(request("greet", "ipc://localhost/x")),
               {Verdict::NotFound, std::nullopt, "Command greet not found"}, "ipc origin");
  expectResult(check(request("", kLocalDocument)),
               {Verdict::NotFound, std::nullopt, "Command  not found"}, "empty");
}

TEST(CheckRequest, OnlyTheAssetOriginItselfIsLocal) {
  const std::string_view lookalikes[] = {
      "mirzu://localhost.evil.com/index.html",
      "mirzu://localhost@evil/index.html",
      "mirzu://evil@localhost/index.html",  // user information is never accepted
      "mirzu://localhost:8080/index.html",
      "mirzux://localhost/index.html",
      "http://localhost/index.html",
      "https://localhost/index.html",
      "mirzu:localhost/index.html",
      "mirzu:///localhost/index.html",
      "about:blank",
      "data:text/html,<p>mirzu://localhost/</p>",
      "",
      "not a url",
      "mirzu://local%68ost/index.html",
  };
  for (std::string_view document : lookalikes) {
    expectResult(check(request("window|close", document)),
                 {Verdict::Refuse, std::nullopt, "Command window|close not allowed by ACL"},
                 document);
  }
  // Case and an explicit empty path do not change the origin.
  for (std::string_view document :
       {"MIRZU://LOCALHOST/index.html", "mirzu://localhost", "mirzu://localhost/a/b?c#d"}) {
    expectResult(check(request("window|close", document)), {Verdict::Allow, WindowOp::Close, ""},
                 document);
  }
}

TEST(CheckRequest, DropsRequestsWithoutThisRunsKeyBeforeAnythingElse) {
  struct Case {
    std::optional<std::string_view> key;
    std::string_view command;
    std::string message;
  };
  // The keys cover none at all, one of equal length, an empty one, one that is too long and one
  // that is too short. An empty key counts as present but wrong, so its message differs from that
  // for no key. In the last row the line break is written out as \x0a.
  const Case cases[] = {
      {std::nullopt, "window|close",
       "page request 'window|close' dropped: it carries no request key"},
      {kOtherRunsKey, "window|close",
       "page request 'window|close' dropped: its request key is not this run's"},
      {"", "window|close",
       "page request 'window|close' dropped: its request key is not this run's"},
      {"HelloWorldHelloWorldX", "greet",
       "page request 'greet' dropped: its request key is not this run's"},
      {"HelloWorld", "greet", "page request 'greet' dropped: its request key is not this run's"},
      // Page text in the diagnostic cannot forge further lines.
      {std::nullopt, "a\nfault in thread",
       "page request 'a\\x0afault in thread' dropped: it carries no request key"},
  };
  for (const Case& c : cases) {
    PageRequest page = request(c.command);
    page.key = c.key;
    const CheckResult result = check(page);
    expectResult(result, {Verdict::Drop, std::nullopt, c.message}, c.command);
    // The diagnostic must not reveal the key. The row with "HelloWorldHelloWorldX" contains the
    // real key, so this also shows that the key a page sent is not repeated.
    EXPECT_EQ(result.message.find(kKey), std::string::npos);
  }
  // A remote document with a wrong key is dropped, not refused.
  PageRequest remote = request("window|close", "https://evil.example/");
  remote.key = kOtherRunsKey;
  // The same document with the right key would be refused, so Drop proves that the key is judged
  // before the origin.
  EXPECT_EQ(check(remote).verdict, Verdict::Drop);
}

// Two empty keys are equal, so a plain comparison would allow this request; an empty expected key
// has to be ruled out separately.
TEST(CheckRequest, AnEmptyExpectedKeyMatchesNothing) {
  PageRequest page = request("window|close");
  page.key = "";
  const CheckResult result = checkRequest(
      {.expectedKey = "", .localOrigins = kLocalOrigins, .grants = compiledGrantTable()}, page);
  EXPECT_EQ(result.verdict, Verdict::Drop);
}

TEST(CheckRequest, LongCommandsAreShortenedInDiagnostics) {
  const std::string command(500, 'x');
  PageRequest page = request(command);
  // Without a key the request is dropped, which is the message that quotes the command. The limit
  // of 200 covers the wording around it too, so most of the 500 characters must be left out.
  page.key = std::nullopt;
  EXPECT_LT(check(page).message.size(), 200u);
}

TEST(CheckRequest, MatchesOtherTablesByTheirKindAndPatterns) {
  // The star stands for any ending, so "win-*" matches "win-1"; a pattern without a star, such as
  // "side", names one label.
  static constexpr std::string_view kAnyWindow[] = {"win-*"};
  static constexpr std::string_view kWebview[] = {"side"};
  static constexpr Grant kGrants[] = {
      {.origin = OriginKind::Local,
       .remoteUrlPattern = {},
       .windowLabels = kAnyWindow,
       .webviewLabels = {}},
      {.origin = OriginKind::Local,
       .remoteUrlPattern = {},
       .windowLabels = {},
       .webviewLabels = kWebview},
      {.origin = OriginKind::Remote,
       .remoteUrlPattern = "https://trusted.example/*",
       .windowLabels = kAnyWindow,
       .webviewLabels = {}},
  };
  // All three grants belong to minimize, and one that matches is enough. A grant with an empty
  // label list gets no match from that list.
  static constexpr GrantEntry kEntries[] = {{WindowOp::Minimize, kGrants}};
  const GrantTable table{kEntries};

  const auto verdict = [&](std::string_view document, std::string_view window,
                           std::string_view webview) {
    PageRequest page = request("window|minimize", document, window);
    // request() made both labels equal; they are set apart here to show which of the two a grant
    // matched.
    page.webviewLabel = webview;
    return check(page, table).verdict;
  };
  EXPECT_EQ(verdict(kLocalDocument, "win-1", "x"), Verdict::Allow);
  // The window "main" matches no pattern, so the webview label alone earns this grant through the
  // second entry.
  EXPECT_EQ(verdict(kLocalDocument, "main", "side"), Verdict::Allow);
  EXPECT_EQ(verdict(kLocalDocument, "main", "x"), Verdict::Refuse);
  EXPECT_EQ(verdict("https://trusted.example/page", "win-1", "x"), Verdict::Allow);
  // The webview "side" is granted to local pages only. The remote grant lists no webviews and
  // "main" does not match "win-*", so nothing applies.
  EXPECT_EQ(verdict("https://trusted.example/page", "main", "side"), Verdict::Refuse);
  // The window label fits the remote grant, but the address is on another host than its URL
  // pattern.
  EXPECT_EQ(verdict("https://other.example/page", "win-1", "x"), Verdict::Refuse);
  // The grant is for minimize alone.
  PageRequest close = request("window|close", kLocalDocument, "win-1");
  // Origin and window fit the first grant, so only the operation is left to cause the refusal.
  EXPECT_EQ(check(close, table).verdict, Verdict::Refuse);
}

}  // namespace
}  // namespace mirzu::permissions

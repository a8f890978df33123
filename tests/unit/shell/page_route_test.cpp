/*
 * Puts page requests to decidePageRequest and checks the decision: run a window operation, answer
 * with an error status, or drop with just a diagnostic. The fixture keeps one set of settings,
 * made from the key, the two origins and the compiled grant table, and decide() wraps a call and
 * its source around them. Several tests pin the order of the checks: a wrong key drops the request
 * before its document or body size can earn it an answer. The last test asks screenRequestKey the
 * key question on its own.
 */
#include "shell/page_route.hpp"

#include <gtest/gtest.h>

#include "permissions/grant_table.hpp"
#include "shell/address.hpp"
#include "shell/wire.hpp"

namespace mirzu::shell {
namespace {

using Kind = PageDecision::Kind;
using permissions::WindowOp;

constexpr std::string_view kKey = "0123456789abcdefghij";
// Lives as long as the program, so the string_view parameters that default to it never dangle.
const std::string kLocal = std::string(kAssetOrigin) + "/index.html";

class PageRouteTest : public ::testing::Test {
 protected:
  PageDecision decide(std::optional<std::string> key, std::string command, std::string args = "",
                      std::string_view document = kLocal, std::string_view label = "main") {
    WireCall call;
    call.key = std::move(key);
    call.command = std::move(command);
    call.args = std::move(args);
    // The document serves as both the window's and the sender's, so requests built here pass the
    // sender check and reach the later ones. Tests of a differing sender build their RequestSource
    // themselves.
    return decidePageRequest(settings_, call, RequestSource{document, label, label, document});
  }

  permissions::GrantTable grants_ = permissions::compiledGrantTable();
  std::string_view origins_[2] = {kAssetOrigin, kIpcOrigin};
  // Must stay below grants_ and origins_: members are initialised in declaration order, and this
  // one is built from both.
  RouteSettings settings_{kKey, origins_, grants_};
};

TEST_F(PageRouteTest, TheFourGrantedOperationsRunFromLocalContent) {
  const std::pair<const char*, WindowOp> cases[] = {
      {"window|minimize", WindowOp::Minimize},
      {"window|toggle_maximize", WindowOp::ToggleMaximize},
      {"window|close", WindowOp::Close},
      {"window|start_dragging", WindowOp::BeginDrag},
  };
  for (const auto& [command, op] : cases) {
    const auto decision = decide(std::string(kKey), command, R"({"label":"main"})");
    ASSERT_EQ(decision.kind, Kind::Run) << command;
    EXPECT_EQ(decision.op, op) << command;
    EXPECT_EQ(decision.targetLabel, "main") << command;
  }
  // The drag region's requests name no window.
  EXPECT_EQ(decide(std::string(kKey), "window|start_dragging", "null").targetLabel, std::nullopt);
}

TEST_F(PageRouteTest, AWrongOrMissingKeyIsDroppedWithoutShowingTheKey) {
  // The second key is wrong but as long as kKey, 20 characters, so comparing lengths alone would
  // not catch it.
  for (const std::optional<std::string>& key :
       {std::optional<std::string>{}, std::optional<std::string>{"ABCDEFGHIJ0123456789"},
        std::optional<std::string>{""}}) {
    const auto decision = decide(key, "window|close");
    EXPECT_EQ(decision.kind, Kind::Drop);
    EXPECT_FALSE(decision.diagnostic.empty());
    EXPECT_EQ(decision.diagnostic.find(kKey), std::string::npos);
    EXPECT_TRUE(decision.answer.body.empty());
  }
}

TEST_F(PageRouteTest, RefusalsCarryTheirMessages) {
  struct Case {
    const char* command;
    std::string_view document;
    std::string_view label;
    int status;
    std::string body;
  };
  // The 403 text is the same whether the command, the document or the window label is at fault; it
  // names the command and not the reason. A command that is not known at all gets 404.
  const Case cases[] = {
      {"window|internal_toggle_maximize", kLocal, "main", 403,
       "Command window|internal_toggle_maximize not allowed by ACL"},
      {"window|inner_size", kLocal, "main", 403, "Command window|inner_size not allowed by ACL"},
      {"window|minimize", "http://127.0.0.1:8000/", "main", 403,
       "Command window|minimize not allowed by ACL"},
      {"window|minimize", "", "main", 403, "Command window|minimize not allowed by ACL"},
      {"window|minimize", kLocal, "other", 403, "Command window|minimize not allowed by ACL"},
      {"greet", kLocal, "main", 404, "Command greet not found"},
  };
  for (const auto& c : cases) {
    const auto decision = decide(std::string(kKey), c.command, "", c.document, c.label);
    ASSERT_EQ(decision.kind, Kind::Answer) << c.command << " from " << c.document;
    EXPECT_EQ(decision.answer.status, c.status) << c.command;
    EXPECT_EQ(decision.answer.body, c.body) << c.command;
  }
}

TEST_F(PageRouteTest, TheKeyIsCheckedBeforeTheOrigin) {
  // With the right key a foreign document is answered with 403, as in the table above, so Drop
  // here shows that the key was judged first.
  EXPECT_EQ(decide(std::nullopt, "window|minimize", "", "http://127.0.0.1/").kind, Kind::Drop);
}

TEST_F(PageRouteTest, UnreadableArgumentsOfAnAllowedRequestChangeNothing) {
  // The unquoted label makes this invalid JSON. It has to end in 400 and not run without a target,
  // as the readable "null" does.
  const auto decision = decide(std::string(kKey), "window|minimize", "{label:main}");
  EXPECT_EQ(decision.kind, Kind::Answer);
  EXPECT_EQ(decision.answer.status, 400);
}

// The request is judged by the window's document, so any other sender is dropped unheard.
TEST_F(PageRouteTest, ARequestSentByAnotherDocumentThanTheWindowsIsDropped) {
  // The window's document is kLocal in each row. The first sender has no path and still runs, so
  // origins are compared, not whole addresses.
  const struct {
    std::string sender;
    Kind kind;
  } cases[] = {
      {std::string(kAssetOrigin), Kind::Run},  // the engine's Origin header: the same origin
      {std::string(kAssetOrigin) + "/index.html#timers", Kind::Run},
      {"null", Kind::Drop},                            // a data: sub-frame, or any opaque origin
      {"http://127.0.0.1:8000", Kind::Drop},           // a cross-origin sub-frame
      {"", Kind::Drop},                                // no sender stamped at all
      {"http://127.0.0.1:8000/old.html", Kind::Drop},  // a document since replaced
  };
  for (const auto& c : cases) {
    WireCall call;
    call.key = std::string(kKey);
    call.command = "window|close";
    const auto decision =
        decidePageRequest(settings_, call, RequestSource{kLocal, "main", "main", c.sender});
    EXPECT_EQ(decision.kind, c.kind) << "sender " << c.sender;
    if (c.kind == Kind::Drop) {
      EXPECT_NE(decision.diagnostic.find("window|close"), std::string::npos);
    }
  }
}

TEST_F(PageRouteTest, AnOversizedBodyIsRefusedOnceTheKeyPassed) {
  WireCall call;
  call.key = std::string(kKey);
  call.command = "window|close";
  // The flag alone stands for the large body; args stays empty.
  call.bodyTooLarge = true;
  const auto decision =
      decidePageRequest(settings_, call, RequestSource{kLocal, "main", "main", kLocal});
  EXPECT_EQ(decision.kind, Kind::Answer);
  EXPECT_EQ(decision.answer.status, 413);

  // Just the key changes and bodyTooLarge stays set, so Drop instead of 413 proves the order.
  call.key = "ABCDEFGHIJ0123456789";
  EXPECT_EQ(decidePageRequest(settings_, call, RequestSource{kLocal, "main", "main", kLocal}).kind,
            Kind::Drop);
}

TEST_F(PageRouteTest, DiagnosticsShowPageTextAsPrintableAsciiOnly) {
  // The page's own backslash must be escaped too: its literal \x41 comes out as \x5cx41, which
  // cannot be mistaken for an escaped byte.
  const auto decision = decide(std::nullopt, "w\xC3\xA9\n\x7F\\x41|close");
  ASSERT_EQ(decision.kind, Kind::Drop);
  for (unsigned char c : decision.diagnostic) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << int(c);
  EXPECT_NE(decision.diagnostic.find("w\\xc3\\xa9\\x0a\\x7f\\x5cx41|close"), std::string::npos)
      << decision.diagnostic;
}

TEST_F(PageRouteTest, TheKeyAloneIsScreenedBeforeTheBodyIsRead) {
  // An empty result means the key passed and the request may go on; otherwise the result is the
  // finished Drop decision.
  EXPECT_FALSE(screenRequestKey(settings_, std::string(kKey), "window|close"));
  const auto dropped = screenRequestKey(settings_, std::nullopt, "window|close");
  if (!dropped) FAIL() << "the request without a key is not screened out";
  EXPECT_EQ(dropped->kind, Kind::Drop);
  EXPECT_EQ(dropped->diagnostic.find(kKey), std::string::npos);
}

}  // namespace
}  // namespace mirzu::shell

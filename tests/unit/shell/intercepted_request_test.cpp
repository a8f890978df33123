#include "shell/win32/intercepted_request.hpp"

#include <gtest/gtest.h>

#include "shell/address.hpp"

namespace mirzu::shell {
namespace {

using Kind = InterceptedRoute::Kind;

TEST(RouteIntercepted, SortsRequestsByOriginAndMethod) {
  const std::string asset(kAssetOrigin);
  const std::string ipc(kIpcOrigin);
  struct Case {
    const char* method;
    std::string url;
    Kind kind;
    std::string command;
  };
  const Case cases[] = {
      {"GET", asset, Kind::Asset, ""},
      {"GET", asset + "/assets/x.js", Kind::Asset, ""},
      {"GET", asset + "?q", Kind::Asset, ""},
      {"POST", asset + "/index.html", Kind::Asset, ""},
      // A host that merely begins with the asset host is another site.
      {"GET", asset + ".example.com/index.html", Kind::Elsewhere, ""},
      {"GET", asset + ":8080/index.html", Kind::Elsewhere, ""},
      {"GET", "https://example.com/", Kind::Elsewhere, ""},
      {"POST", ipc + "/window%7Cminimize", Kind::PageRequest, "window|minimize"},
      {"OPTIONS", ipc + "/window%7Cminimize", Kind::Preflight, ""},
      {"GET", ipc + "/window%7Cminimize", Kind::NotServed, ""},
      {"POST", ipc + "/", Kind::NotServed, ""},
      {"POST", ipc + "/bad%zz", Kind::NotServed, ""},
  };
  // (Where the IPC address lies under the asset origin, as on Windows, the page requests above
  // show that it is asked first.)
  for (const auto& c : cases) {
    const auto route = routeIntercepted(c.method, c.url, kAssetOrigin, kIpcOrigin);
    EXPECT_EQ(route.kind, c.kind) << c.method << " " << c.url;
    EXPECT_EQ(route.command, c.command) << c.url;
  }
  // An address that merely begins with the IPC address is not on it: an asset where the IPC
  // address lies under the asset origin, another site where it does not.
  const auto beside = routeIntercepted("POST", ipc + "x/window%7Cclose", kAssetOrigin, kIpcOrigin);
  EXPECT_EQ(beside.kind, isOnOrigin(kIpcOrigin, kAssetOrigin) ? Kind::Asset : Kind::Elsewhere);
}

TEST(HeaderBlock, JoinsLinesAndKeepsEachHeaderOnItsOwnLine) {
  EXPECT_EQ(headerBlock({}), "");
  EXPECT_EQ(headerBlock({{"Content-Type", "text/html"}, {"A", "b"}}),
            "Content-Type: text/html\r\nA: b");
  // A line break inside a value cannot add a header.
  EXPECT_EQ(headerBlock({{"X", "a\r\nSet-Cookie: s=1"}}), "X: aSet-Cookie: s=1");
}

TEST(PageAnswers, CarryTheDocumentOriginAndType) {
  EXPECT_EQ(pageAnswerHeaders("http://a.localhost", successAnswer()),
            (HeaderList{{"Access-Control-Allow-Origin", "http://a.localhost"},
                        {"Content-Type", "application/json"}}));
  const auto preflight = preflightHeaders("http://a.localhost");
  ASSERT_EQ(preflight.size(), 3u);
  EXPECT_EQ(preflight[0].second, "http://a.localhost");
  EXPECT_EQ(preflight[1].second, "POST");
  EXPECT_EQ(preflight[2].second, "Content-Type, Mirzu-Request-Key, Mirzu-Request-Id");
}

TEST(ChannelReply, ResolvesOrRejectsWithTheAnswer) {
  EXPECT_EQ(channelReplyJson("7", successAnswer()), R"({"id":7,"ok":true,"value":null})");
  EXPECT_EQ(channelReplyJson("8", errorAnswer(403, "Command x not allowed by ACL")),
            R"({"id":8,"ok":false,"error":"Command x not allowed by ACL"})");
}

TEST(ChannelRequestId, TakesOnlyTheBridgesCount) {
  EXPECT_EQ(channelRequestId(R"({"id":12,"cmd":"x"})"), "12");
  for (const char* text : {R"({"cmd":"x"})", R"({"id":"12"})", R"({"id":-1})", R"({"id":1.5})",
                           R"({"id":1234567890123456})", "[]", "{"})
    EXPECT_EQ(channelRequestId(text), std::nullopt) << text;
}

}  // namespace
}  // namespace mirzu::shell

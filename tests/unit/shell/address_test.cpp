#include "shell/address.hpp"

#include <gtest/gtest.h>

namespace mirzu::shell {
namespace {

TEST(OriginOf, HierarchicalAddresses) {
  struct Case {
    const char* url;
    std::optional<std::string> origin;
  };
  const Case cases[] = {
      {"mirzu://localhost/index.html", "mirzu://localhost"},
      {"mirzu://localhost", "mirzu://localhost"},
      {"MIRZU://LocalHost/x?y#z", "mirzu://localhost"},
      {"http://127.0.0.1:8080/page", "http://127.0.0.1:8080"},
      {"http://user:pw@example.com/", "http://example.com"},
      {"https://example.com?q", "https://example.com"},
      {"about:blank", std::nullopt},
      {"data:text/html,hi", std::nullopt},
      {"", std::nullopt},
      {"index.html", std::nullopt},
      {"file:///tmp/x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(originOf(c.url), c.origin) << c.url;
}

TEST(ResolveStartUrl, ApplicationPathsLandOnTheOrigin) {
  EXPECT_EQ(resolveStartUrl("index.html", "mirzu://localhost"), "mirzu://localhost/index.html");
  EXPECT_EQ(resolveStartUrl("/index.html", "mirzu://localhost"), "mirzu://localhost/index.html");
  EXPECT_EQ(resolveStartUrl("", "mirzu://localhost"), "mirzu://localhost/");
  EXPECT_EQ(resolveStartUrl("https://example.com/x", "mirzu://localhost"), "https://example.com/x");
}

TEST(PercentDecode, EscapesAndMalformedEscapes) {
  EXPECT_EQ(percentDecode("window%7Cminimize"), "window|minimize");
  EXPECT_EQ(percentDecode("a%2fb%2Fc"), "a/b/c");
  EXPECT_EQ(percentDecode("plain"), "plain");
  EXPECT_EQ(percentDecode("%"), std::nullopt);
  EXPECT_EQ(percentDecode("%4"), std::nullopt);
  EXPECT_EQ(percentDecode("%zz"), std::nullopt);
  EXPECT_EQ(percentDecode("ab%4"), std::nullopt);
}

}  // namespace
}  // namespace mirzu::shell

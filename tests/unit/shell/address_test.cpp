/*
 * Checks how a configured start address becomes a full URL and how percent escapes are decoded.
 */
#include "shell/address.hpp"

#include <gtest/gtest.h>

namespace mirzu::shell {
namespace {

TEST(ResolveStartUrl, ApplicationPathsLandOnTheOrigin) {
  // Exactly one slash joins origin and path, whether or not the path brings its own; a full URL
  // passes unchanged.
  EXPECT_EQ(resolveStartUrl("index.html", "mirzu://localhost"), "mirzu://localhost/index.html");
  EXPECT_EQ(resolveStartUrl("/index.html", "mirzu://localhost"), "mirzu://localhost/index.html");
  EXPECT_EQ(resolveStartUrl("", "mirzu://localhost"), "mirzu://localhost/");
  EXPECT_EQ(resolveStartUrl("https://example.com/x", "mirzu://localhost"), "https://example.com/x");
}

TEST(PercentDecode, EscapesAndMalformedEscapes) {
  EXPECT_EQ(percentDecode("window%7Cminimize"), "window|minimize");
  EXPECT_EQ(percentDecode("a%2fb%2Fc"), "a/b/c");
  EXPECT_EQ(percentDecode("plain"), "plain");
  // One malformed escape rejects the whole text, even after readable characters as in "ab%4", so
  // no caller sees half a result.
  EXPECT_EQ(percentDecode("%"), std::nullopt);
  EXPECT_EQ(percentDecode("%4"), std::nullopt);
  EXPECT_EQ(percentDecode("%zz"), std::nullopt);
  EXPECT_EQ(percentDecode("ab%4"), std::nullopt);
}

}  // namespace
}  // namespace mirzu::shell

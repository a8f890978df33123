/*
 * Checks the version parser against the semantic versioning grammar, with one table of accepted
 * texts and one list of refused ones. Accepted texts are compared field by field through the whole
 * Version value: three numbers, then the pre-release and build texts without their leading '-' and
 * '+'. Refused texts must give an empty optional.
 */
#include "config/version.hpp"

#include <gtest/gtest.h>

namespace mirzu::config {
namespace {

TEST(ParseVersion, ReadsSemanticVersions) {
  struct Case {
    std::string_view text;
    Version version;
  };
  // Leading zeros are judged by place: "0a" is a valid pre-release part because it holds a letter,
  // and "001" is valid as build text. In "1.0.0-rc.1+build-1.2" the '-' after the '+' belongs to
  // the build text. The last row is 2^64 - 1, the largest number the field holds.
  const Case cases[] = {
      {"0.1.0", {0, 1, 0, "", ""}},
      {"1.2.3", {1, 2, 3, "", ""}},
      {"10.20.30", {10, 20, 30, "", ""}},
      {"1.0.0-alpha", {1, 0, 0, "alpha", ""}},
      {"1.0.0-alpha.1", {1, 0, 0, "alpha.1", ""}},
      {"1.0.0-0.3.7", {1, 0, 0, "0.3.7", ""}},
      {"1.0.0-x.7.z.92", {1, 0, 0, "x.7.z.92", ""}},
      {"1.0.0-x-y-z.--", {1, 0, 0, "x-y-z.--", ""}},
      {"1.0.0-0a", {1, 0, 0, "0a", ""}},
      {"1.0.0+20130313144700", {1, 0, 0, "", "20130313144700"}},
      {"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, "beta", "exp.sha.5114f85"}},
      {"1.0.0+001", {1, 0, 0, "", "001"}},
      {"1.0.0-rc.1+build-1.2", {1, 0, 0, "rc.1", "build-1.2"}},
      {"18446744073709551615.0.0", {18446744073709551615u, 0, 0, "", ""}},
  };
  for (const Case& c : cases) {
    const std::optional<Version> version = parseVersion(c.text);
    // Must stop the test here, because the next line dereferences the optional.
    ASSERT_TRUE(version) << c.text;
    EXPECT_EQ(*version, c.version) << c.text;
  }
}

TEST(ParseVersion, RefusesEverythingElse) {
  // Several entries sit just beside an accepted one: 18446744073709551616 is one too large and
  // must not wrap to 0, and "1.0.0-01" is an all-digit pre-release part with a leading zero. The
  // entries with a space at either end show that the whole text has to match.
  for (std::string_view text : {"",
                                "0.1",
                                "0.1.0.0",
                                "01.1.0",
                                "0.01.0",
                                "0.1.00",
                                "v0.1.0",
                                " 0.1.0",
                                "0.1.0 ",
                                "0.1.-1",
                                "a.b.c",
                                "1.0.0-",
                                "1.0.0+",
                                "1.0.0-01",
                                "1.0.0-alpha..1",
                                "1.0.0-alpha_1",
                                "1.0.0+b..1",
                                "1.0.0+b!",
                                "1..0",
                                "1.0.",
                                ".1.0",
                                "18446744073709551616.0.0",
                                "1.0.0-+b",
                                "1.0.0++b"}) {
    EXPECT_FALSE(parseVersion(text)) << text;
  }
}

}  // namespace
}  // namespace mirzu::config

/*
 * Checks which application identifiers are accepted and how the data and cache folders are derived
 * from one. The identifier becomes the last part of both paths, so the folder function is also
 * tried with identifiers the first check turns down. The base folders are passed as arguments, so
 * no case depends on the environment of the test run.
 */
#include "config/profile.hpp"

#include <gtest/gtest.h>

#include "config/identifier.hpp"

namespace mirzu::config {
namespace {

TEST(IsSafeIdentifier, AcceptsOnlyThreeReverseDomainLabels) {
  for (std::string_view good : {"dev.quenlo.mirzu", "com.example.app2", "a.b.c", "io.my-co.tool"}) {
    EXPECT_TRUE(isSafeIdentifier(good)) << good;
  }
  // Only the length is wrong with this label of 64 letters. It has a name of its own because the
  // list below holds a view into it, which must stay valid through the loop.
  const std::string longLabel = "dev." + std::string(64, 'a') + ".mirzu";
  // The element type is spelled out because the list mixes literals with a string_view, and a
  // plain braced list could not deduce one type from both.
  for (std::string_view bad : std::initializer_list<std::string_view>{
           "", "mirzu", "quenlo.mirzu", "dev.quenlo.mirzu.extra", "dev..mirzu", ".quenlo.mirzu",
           "dev.quenlo.", "Dev.Quenlo.Mirzu", "dev.quenlo.mirzu/..", "../quenlo.mirzu",
           "dev.quen lo.mirzu", "dev.-quenlo.mirzu", "dev.quenlo-.mirzu", "dev.1quenlo.mirzu",
           "dev.quenlo.mir_zu", "dev.quenlo.mirzu\n", std::string_view(longLabel)}) {
    EXPECT_FALSE(isSafeIdentifier(bad)) << bad;
  }
}

TEST(ProfileDirectories, NamesTheFoldersAfterTheIdentifier) {
  struct Case {
    std::string_view dataHome, cacheHome, home;
    std::optional<std::string_view> data, cache;
  };
  // Each base folder falls back to home on its own: with "/x/data/" and no cache value, only the
  // cache comes from /home/u. If either one cannot be resolved, neither is returned, as with a
  // good cache value but no data value and no home.
  const Case cases[] = {
      {"/x/data", "/x/cache", "/home/u", "/x/data/dev.quenlo.mirzu", "/x/cache/dev.quenlo.mirzu"},
      {"", "", "/home/u", "/home/u/.local/share/dev.quenlo.mirzu",
       "/home/u/.cache/dev.quenlo.mirzu"},
      // Relative values are ignored, as the base directory rules say.
      {"data", "./cache", "/home/u/", "/home/u/.local/share/dev.quenlo.mirzu",
       "/home/u/.cache/dev.quenlo.mirzu"},
      {"/x/data/", "", "/home/u", "/x/data/dev.quenlo.mirzu", "/home/u/.cache/dev.quenlo.mirzu"},
      {"/x/data", "/x/cache", "", "/x/data/dev.quenlo.mirzu", "/x/cache/dev.quenlo.mirzu"},
      {"", "/x/cache", "", std::nullopt, std::nullopt},
      {"", "", "relative/home", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto folders = profileDirectories("dev.quenlo.mirzu", c.dataHome, c.cacheHome, c.home);
    // Stops the test on a mismatch, since the lines below read the optional values.
    ASSERT_EQ(folders.has_value(), c.data.has_value()) << c.dataHome << " " << c.home;
    if (!folders) continue;
    EXPECT_EQ(folders->data, std::filesystem::path(*c.data));
    EXPECT_EQ(folders->cache, std::filesystem::path(*c.cache));
  }
  // The base folders are all absolute here, so the identifier alone is the reason for the empty
  // result.
  EXPECT_FALSE(profileDirectories("../../etc", "/x", "/y", "/home/u"));
  EXPECT_FALSE(profileDirectories("dev.quenlo.mirzu/..", "/x", "/y", "/home/u"));
}

}  // namespace
}  // namespace mirzu::config

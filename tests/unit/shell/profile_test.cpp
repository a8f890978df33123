/*
 * Checks usableProfile against real folders below a temporary root: what it makes, what it
 * reports, and which permissions it leaves behind. ProfileTest supplies the root and collects the
 * reported lines; ProfileModeTest adds a known umask for the POSIX permission tests. The
 * permission tests first assert that the profile is not ephemeral, since modes mean little if the
 * folders were refused.
 */
#include "shell/profile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mirzu::shell {
namespace {

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("mirzu-profile-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  ProfileFolders choose(ProfileFolders wanted) {
    // The callback writes to this fixture's reports_, so a test can count the lines as well as
    // read them.
    return usableProfile(std::move(wanted),
                         [this](std::string_view line) { reports_.emplace_back(line); });
  }

  std::filesystem::path root_;
  std::vector<std::string> reports_;
};

TEST_F(ProfileTest, MissingFoldersAreMadeAndKept) {
  // Only root_ exists at this point, so the "share" and "cache" parents have to be made as well.
  const std::string data = (root_ / "share" / "app.example.mirzu").string();
  const std::string cache = (root_ / "cache" / "app.example.mirzu").string();
  const auto chosen = choose({data, cache, false});
  EXPECT_FALSE(chosen.ephemeral);
  EXPECT_EQ(chosen.data, data);
  EXPECT_TRUE(std::filesystem::is_directory(data));
  EXPECT_TRUE(std::filesystem::is_directory(cache));
  EXPECT_TRUE(reports_.empty());
}

TEST_F(ProfileTest, AFolderThatCannotBeMadeIsReportedOnceAndTheProfileKeptInMemory) {
  // "~/.local" as a plain file.
  std::ofstream(root_ / ".local") << "not a folder";
  // ".local" is a file, so no folder can be made below it, and the report must name the whole data
  // path with the system's reason.
  const std::string data = (root_ / ".local" / "share" / "app.example.mirzu").string();
  const auto chosen = choose({data, (root_ / ".cache" / "x").string(), false});
  EXPECT_TRUE(chosen.ephemeral);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find(data), std::string::npos) << reports_[0];
  EXPECT_NE(reports_[0].find("Not a directory"), std::string::npos) << reports_[0];
}

#ifndef _WIN32
// Owner-only whatever the mask the program was started with: the usual 022 would leave the
// profile readable by every account on the machine.
class ProfileModeTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    // umask returns the mask it replaces. The mask belongs to the whole process, so TearDown must
    // put it back or later tests would run under this one.
    previousMask_ = umask(022);
  }
  void TearDown() override {
    umask(previousMask_);
    ProfileTest::TearDown();
  }
  static std::filesystem::perms modeOf(const std::filesystem::path& path) {
    // Masking leaves just the mode bits, so the result compares directly with values such as 0755.
    return std::filesystem::status(path).permissions() & std::filesystem::perms::mask;
  }
  static constexpr auto kOwnerOnly = std::filesystem::perms::owner_all;
  static constexpr auto kUsual = std::filesystem::perms(0755);

  mode_t previousMask_ = 0;
};

TEST_F(ProfileModeTest, EveryFolderItMakesIsOwnerOnly) {
  const auto data = root_ / "home" / ".local" / "share" / "app.example.mirzu";
  const auto cache = root_ / "home" / ".cache" / "app.example.mirzu";
  ASSERT_FALSE(choose({data.string(), cache.string(), false}).ephemeral);
  // Nothing below root_ existed, so the parents count too: "share", ".local", ".cache" and "home"
  // must each be 0700, where mask 022 alone would have given 0755.
  for (const auto& folder : {data, data.parent_path(), data.parent_path().parent_path(), cache,
                             cache.parent_path(), root_ / "home"})
    EXPECT_EQ(modeOf(folder), kOwnerOnly) << folder;
}

TEST_F(ProfileModeTest, ItsOwnFoldersAreTightenedAndTheOnesAboveLeftAlone) {
  const auto share = root_ / "share";
  const auto data = share / "app.example.mirzu";
  const auto cache = root_ / "cache" / "app.example.mirzu";
  for (const auto& folder : {data, cache}) {
    std::filesystem::create_directories(folder);
    // Set outright, so that the starting mode is 0755 and the change to 0700 can only come from
    // usableProfile.
    std::filesystem::permissions(folder, kUsual);
  }
  // "share" is there before the call, unlike the folders in the test above, so its mode must
  // survive.
  std::filesystem::permissions(share, kUsual);
  ASSERT_FALSE(choose({data.string(), cache.string(), false}).ephemeral);
  EXPECT_EQ(modeOf(data), kOwnerOnly);
  EXPECT_EQ(modeOf(cache), kOwnerOnly);
  EXPECT_EQ(modeOf(share), kUsual) << "a folder above the profile is not the program's";
}
#endif

}  // namespace
}  // namespace mirzu::shell

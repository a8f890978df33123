/*
 * Checks that usableProfile makes the folders it is asked for, or falls back to a profile kept in
 * memory when it cannot. Each test passes a data path, a cache path and the ephemeral flag through
 * choose, then looks at the returned folders, the disk and the lines gathered in reports_.
 */
#include "shell/profile_folders.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mirzu::shell {
namespace {

class ProfileFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs at the same time out of each other's folder.
    root_ = std::filesystem::temp_directory_path() /
            ("mirzu-profile-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  ProfileFolders choose(ProfileFolders wanted) {
    return usableProfile(std::move(wanted),
                         [this](std::string_view line) { reports_.emplace_back(line); });
  }

  std::filesystem::path root_;
  std::vector<std::string> reports_;
};

TEST_F(ProfileFoldersTest, MissingFoldersAreMadeAndKept) {
  const std::string data = (root_ / "share" / "app.example.mirzu").string();
  const std::string cache = (root_ / "cache" / "app.example.mirzu").string();
  const auto chosen = choose({data, cache, false});
  EXPECT_FALSE(chosen.ephemeral);
  EXPECT_EQ(chosen.data, data);
  EXPECT_TRUE(std::filesystem::is_directory(data));
  EXPECT_TRUE(std::filesystem::is_directory(cache));
  EXPECT_TRUE(reports_.empty());
}

TEST_F(ProfileFoldersTest, AFolderThatCannotBeMadeIsReportedOnceAndTheProfileKeptInMemory) {
  // "~/.local" as a plain file.
  std::ofstream(root_ / ".local") << "not a folder";
  // The path leads through the plain file, so making the folders below it fails. The cache path
  // has no such obstacle: one unusable folder is enough to make the profile ephemeral.
  const std::string data = (root_ / ".local" / "share" / "app.example.mirzu").string();
  const auto chosen = choose({data, (root_ / ".cache" / "x").string(), false});
  EXPECT_TRUE(chosen.ephemeral);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find(data), std::string::npos) << reports_[0];
  EXPECT_NE(reports_[0].find("Not a directory"), std::string::npos) << reports_[0];
}

}  // namespace
}  // namespace mirzu::shell

// The theme the page stores in local storage survives restarts, through a normal close and
// through an end notice.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "local_storage.hpp"
#include "page.hpp"
#include "session.hpp"
#include "wait.hpp"

namespace mirzu::e2e {
namespace {

class ThemePreference : public ::testing::Test {
 protected:
  bool dark(const Session::Started& run) { return looksDark(session.desktop(), run.window); }
  // The switch sits at the bottom of the identity pane.
  void toggle(const Session::Started& run) {
    auto driver = session.driver(run.window);
    driver.click({200, driver.geometry().height - 84});
  }
  void toggleAndWaitFor(const Session::Started& run, bool wantDark) {
    toggle(run);
    ASSERT_TRUE(waitUntil([&] { return dark(run) == wantDark; }, 10s))
        << "the theme switch did not turn the page " << (wantDark ? "dark" : "paper");
  }

  Session session;
};

TEST_F(ThemePreference, SurvivesACloseAndAnEndNotice) {
  {
    auto run = session.start();
    ASSERT_FALSE(dark(run)) << "a fresh profile starts dark";
    toggleAndWaitFor(run, true);
    auto driver = session.driver(run.window);
    driver.click({driver.geometry().width - 20, kBarY});
    const ExitStatus status = run.app->waitExit(10s);
    ASSERT_TRUE(status.exitedWith(0)) << "close: " << status.describe();
  }
  {
    auto run = session.start();
    ASSERT_TRUE(dark(run)) << "dark theme lost across a restart after Close";
    // An end notice ends the program at once: the test sends it once the choice is on disk. The
    // page also stores the theme when it mounts, so that write must be over before the switch.
    const auto data = session.profile().data();
    ASSERT_TRUE(storageQuiet(data, 1500ms)) << "local storage never came to rest";
    const StorageFiles before = storageFiles(data);
    toggleAndWaitFor(run, false);
    ASSERT_TRUE(waitUntil([&] { return storageFiles(data) != before; }, 30s))
        << "the paper choice never reached local storage";
    ASSERT_TRUE(storageQuiet(data, 500ms)) << "local storage never came to rest";
    run.app->signal(SIGTERM);
    const ExitStatus status = run.app->waitExit(5s);
    ASSERT_TRUE(status.exitedWith(0)) << "SIGTERM: " << status.describe();
  }
  auto run = session.start();
  EXPECT_FALSE(dark(run)) << "paper theme lost across an end by SIGTERM";
}

// A profile folder that cannot be made is said once, and the app runs with its profile in memory.
TEST(UnusableProfile, IsReportedAndTheAppStillRuns) {
  Session session;
  std::filesystem::create_directories(session.profile().home());
  std::ofstream(session.profile().data()) << "a plain file where the data folder belongs";
  auto run = session.start();
  const std::string output = run.app->output();
  const std::string expected =
      "Mirzu: the profile folder " + session.profile().data().string() + "/";
  EXPECT_NE(output.find(expected), std::string::npos) << output;
  EXPECT_NE(output.find("cannot be made (Not a directory)"), std::string::npos) << output;
  run.app->signal(SIGINT);
  const ExitStatus status = run.app->waitExit(5s);
  EXPECT_TRUE(status.exitedWith(0)) << status.describe();
  EXPECT_EQ(run.app->output().find("cannot be made", output.find("cannot be made") + 1),
            std::string::npos)
      << "reported more than once";
}

}  // namespace
}  // namespace mirzu::e2e

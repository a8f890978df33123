// The theme the page stores in local storage survives restarts, through a normal close and
// through an end notice, however soon after the choice they come, and through end notices that
// come while the program starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "local_storage.hpp"
#include "page.hpp"
#include "process_tree.hpp"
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

  // The web and network processes of a run.
  static std::vector<pid_t> engineOf(const Session::Started& run) {
    auto tree = processTree(run.app->pid());
    tree.erase(tree.begin());
    EXPECT_FALSE(tree.empty()) << "the run has no engine processes to watch";
    return tree;
  }

  Session session;
};

// Each end comes at once after the page turned, so after it stored the choice and before the
// engine need have written it: the program must not end before its engine's processes have.
TEST_F(ThemePreference, SurvivesACloseAndAnEndNotice) {
  {
    auto run = session.start();
    ASSERT_FALSE(dark(run)) << "a fresh profile starts dark";
    toggleAndWaitFor(run, true);
    const auto engine = engineOf(run);
    auto driver = session.driver(run.window);
    driver.click({driver.geometry().width - 20, kBarY});
    const ExitStatus status = run.app->waitExit(10s);
    ASSERT_TRUE(status.exitedWith(0)) << "close: " << status.describe();
    EXPECT_FALSE(anyRunning(engine)) << "the engine outlived the program after Close";
  }
  {
    auto run = session.start();
    ASSERT_TRUE(dark(run)) << "dark theme lost across a restart after Close";
    toggleAndWaitFor(run, false);
    const auto engine = engineOf(run);
    run.app->signal(SIGTERM);
    const ExitStatus status = run.app->waitExit(10s);
    ASSERT_TRUE(status.exitedWith(0)) << "SIGTERM: " << status.describe();
    EXPECT_FALSE(anyRunning(engine)) << "the engine outlived the program after SIGTERM";
  }
  auto run = session.start();
  EXPECT_FALSE(dark(run)) << "paper theme lost across an end by SIGTERM";
}

// A stored choice outlives end notices that come while the program starts, at each moment of its
// start-up from the loader's mapping of the libraries (10 ms after the exec of the program) to the
// web view's making: an early end neither loses nor spoils what the profile holds. Each notice's
// moment is counted from the exec of the program itself, as in the lifecycle tests, and only
// places it; each run must still end with 0.
TEST_F(ThemePreference, SurvivesEndNoticesDuringStartUp) {
  {
    auto run = session.start();
    toggleAndWaitFor(run, true);
    auto driver = session.driver(run.window);
    driver.click({driver.geometry().width - 20, kBarY});
    ASSERT_TRUE(run.app->waitExit(10s).exitedWith(0)) << run.app->output();
  }
  struct Notice {
    int signal;
    int afterMs;
  };
  for (const Notice notice :
       {Notice{SIGTERM, 10}, Notice{SIGHUP, 50}, Notice{SIGINT, 100}, Notice{SIGTERM, 200}}) {
    App app(session.profile(), session.environment());
    ASSERT_TRUE(app.waitExecuting(mirzuProgram(), 10s))
        << "never executed " << mirzuProgram() << "\n"
        << app.output();
    std::this_thread::sleep_for(milliseconds(notice.afterMs));
    app.signal(notice.signal);
    const ExitStatus status = app.waitExit(10s);
    ASSERT_TRUE(status.exitedWith(0)) << sigabbrev_np(notice.signal) << " at " << notice.afterMs
                                      << " ms: " << status.describe() << "\n"
                                      << app.output();
  }
  auto run = session.start();
  EXPECT_TRUE(dark(run)) << "the dark theme was lost across end notices during start-up";
}

// The file mode mask a program is started with, for one test.
class StartMask {
 public:
  explicit StartMask(mode_t mask) : previous_(umask(mask)) {}
  ~StartMask() { umask(previous_); }
  StartMask(const StartMask&) = delete;
  StartMask& operator=(const StartMask&) = delete;

 private:
  mode_t previous_;
};

// Started with the usual mask 022, the program still keeps its profile, and the stored theme in
// it, the user's alone: no folder or file the other accounts may read.
TEST_F(ThemePreference, IsKeptWhereOnlyTheUserCanReadIt) {
  const StartMask usual(022);
  auto run = session.start();
  const auto data = session.profile().data();
  ASSERT_TRUE(storageQuiet(data, 1500ms)) << "local storage never came to rest";
  const StorageFiles before = storageFiles(data);
  toggleAndWaitFor(run, true);
  ASSERT_TRUE(waitUntil([&] { return storageFiles(data) != before; }, 30s))
      << "the dark choice never reached local storage";
  auto driver = session.driver(run.window);
  driver.click({driver.geometry().width - 20, kBarY});
  ASSERT_TRUE(run.app->waitExit(10s).exitedWith(0));

  namespace fs = std::filesystem;
  int files = 0;
  for (const fs::path& top : {data, session.profile().home() / "cache"}) {
    ASSERT_TRUE(fs::is_directory(top)) << top;
    std::vector<fs::path> entries{top};
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
      if (entry.is_symlink()) continue;
      entries.push_back(entry.path());
    }
    for (const auto& path : entries) {
      if (fs::is_regular_file(fs::symlink_status(path))) ++files;
      const auto others = fs::perms::group_all | fs::perms::others_all;
      EXPECT_EQ(fs::status(path).permissions() & others, fs::perms::none)
          << path << " is open to other accounts";
    }
  }
  EXPECT_GT(files, 0) << "the profile holds no file at all";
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

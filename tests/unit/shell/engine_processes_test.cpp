#include "shell/gtk/engine_processes.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace mirzu::shell::gtk {
namespace {

namespace fs = std::filesystem;
using std::chrono_literals::operator""ms;

TEST(ParentInStat, ReadsTheFieldAfterTheCommandAndState) {
  struct Case {
    const char* stat;
    std::optional<pid_t> parent;
  };
  const Case cases[] = {
      {"4107 (WebKitNetworkPr) S 4051 4051 3990 0 -1 4194560 2101\n", 4051},
      {"9 (a) b (c)) R 7 9 9", 7},  // a command holding spaces and parentheses
      {"12 (x) Z 1", 1},
      {"", std::nullopt},
      {"12 x S 1", std::nullopt},
      {"12 (x) S", std::nullopt},
      {"12 (x) S parent", std::nullopt},
      {"12 (x) SS 1", std::nullopt},
      {"12 (x) S 1x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parentInStat(c.stat), c.parent) << '"' << c.stat << '"';
}

TEST(DescendantsOf, ChildrenThenGrandchildrenAndNothingElse) {
  const std::vector<ProcessEntry> table{{1, 0},   {50, 1}, {60, 50}, {61, 50},
                                        {70, 60}, {80, 1}, {90, 80}};
  EXPECT_EQ(descendantsOf(50, table), (std::vector<pid_t>{60, 61, 70}));
  EXPECT_EQ(descendantsOf(61, table), std::vector<pid_t>{});
  EXPECT_EQ(descendantsOf(99, table), std::vector<pid_t>{});
}

TEST(DescendantsOf, AReadTornIntoACycleEnds) {
  // Read while processes end and numbers come round again, a table may name a loop.
  const std::vector<ProcessEntry> table{{60, 50}, {61, 60}, {60, 61}, {50, 61}};
  EXPECT_EQ(descendantsOf(50, table), (std::vector<pid_t>{60, 61}));
}

TEST(ReadProcessTable, TakesNumberedFoldersWithAStatAndPassesOverTheRest) {
  char pattern[] = "/tmp/mirzu-proc-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path proc = pattern;
  const auto add = [&](const std::string& name, const char* stat) {
    fs::create_directories(proc / name);
    if (stat) std::ofstream(proc / name / "stat") << stat;
  };
  add("300", "300 (mirzu) S 1 300 300");
  add("301", "301 (WebKitWebProces) S 300 300 300");
  add("302", nullptr);       // ended while the folder was listed
  add("self", "1 (x) S 0");  // not a process number
  add("303", "garbage");
  // A stat that opens but cannot be read, as a process's does when it ends between the two: a
  // folder in its place gives the same failed read.
  fs::create_directories(proc / "304" / "stat");
  auto table = readProcessTable(proc);
  std::sort(table.begin(), table.end(),
            [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
  ASSERT_EQ(table.size(), 2u);
  EXPECT_EQ(table[0].pid, 300);
  EXPECT_EQ(table[0].parent, 1);
  EXPECT_EQ(table[1].pid, 301);
  EXPECT_EQ(table[1].parent, 300);
  fs::remove_all(proc);
}

// A child of this test that ends when its pipe is closed.
class Child {
 public:
  Child() {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    pid_ = fork();
    if (pid_ == 0) {
      // Only its own pipe: a copy of another child's would keep that one running.
      const int own = dup2(ends[0], 3);
      close_range(own + 1, ~0U, 0);
      char byte;
      while (read(own, &byte, 1) > 0) {
      }
      _exit(0);
    }
    close(ends[0]);
    release_ = ends[1];
  }
  ~Child() {
    end();
    waitpid(pid_, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  void end() {
    if (release_ >= 0) close(release_);
    release_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

TEST(EngineProcesses, TheWaitEndsWhenTheLastOneHasEnded) {
  Child first, second;
  auto processes = EngineProcesses::ofThisProgram();
  EXPECT_EQ(processes.count(), 2u);
  first.end();
  second.end();
  // Far beyond what two ending processes need: the result, not the time, is what is checked.
  EXPECT_TRUE(processes.awaitEnd(std::chrono::milliseconds(60'000)));
}

TEST(EngineProcesses, TheWaitGivesUpAtItsLimitOnOneThatRunsOn) {
  Child ending, running;
  auto processes = EngineProcesses::ofThisProgram();
  ASSERT_EQ(processes.count(), 2u);
  ending.end();
  EXPECT_FALSE(processes.awaitEnd(100ms));
}

TEST(EngineProcesses, NoneMeansNoWait) {
  auto processes = EngineProcesses::ofThisProgram();
  EXPECT_EQ(processes.count(), 0u);
  EXPECT_TRUE(processes.awaitEnd(std::chrono::milliseconds(60'000)));
}

}  // namespace
}  // namespace mirzu::shell::gtk

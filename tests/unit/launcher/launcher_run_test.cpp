// The built launcher, copied into a folder of its own with a probe as its program: it becomes the
// program beside it in the same process, with the end signals blocked, the arguments and the
// environment unchanged; no name or link given from outside changes what it runs; and a program
// that is missing or cannot run is said on standard error with a shell's exit code.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.hpp"
#include "file_text.hpp"
#include "temp_dir.hpp"

namespace mirzu::e2e {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  ExitStatus status;
  pid_t pid = -1;
  std::string output;

  // The probe's lines that begin with `key` and a space, without them.
  std::vector<std::string> facts(const std::string& key) const {
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(key + " ", 0) == 0) found.push_back(line.substr(key.size() + 1));
    return found;
  }
};

class Launcher : public ::testing::Test {
 protected:
  Launcher() {
    fs::copy_file(MIRZU_LAUNCHER, launcher());
    fs::copy_file(MIRZU_LAUNCHER_PROBE, program());
  }
  fs::path launcher() const { return folder.path() / "mirzu"; }
  fs::path program() const { return folder.path() / MIRZU_PROGRAM_PLACE; }

  // Runs `program` (the launcher when empty) with `argv`, argv[0] included.
  Outcome run(std::vector<std::string> argv, Environment environment = Environment::inherited(),
              const fs::path& program = {}) {
    const fs::path log = folder.path() / "output.log";
    fs::remove(log);
    ChildProcess child(SpawnRequest{.argv = std::move(argv),
                                    .environment = std::move(environment),
                                    .outputFile = log,
                                    .program = program.empty() ? launcher() : program});
    Outcome outcome{child.waitExit(10s), child.pid(), ""};
    outcome.output = fileText(log);
    return outcome;
  }

  TempDir folder;
};

TEST_F(Launcher, BecomesTheProgramBesideItWithItsArgumentsAndEnvironment) {
  const std::vector<std::string> argv = {"mirzu", "--one", "two words", ""};
  const Outcome outcome = run(argv, Environment::inherited().set("MIRZU_PROBE", "passed on"));
  ASSERT_TRUE(outcome.status.exitedWith(0)) << outcome.status.describe() << "\n" << outcome.output;
  EXPECT_EQ(outcome.facts("pid"), std::vector<std::string>{std::to_string(outcome.pid)})
      << "not the same process";
  EXPECT_EQ(outcome.facts("exe"), std::vector<std::string>{fs::canonical(program()).string()});
  EXPECT_EQ(outcome.facts("arg"), argv);
  EXPECT_EQ(outcome.facts("env"), std::vector<std::string>{"passed on"});
}

TEST_F(Launcher, HandsTheProgramTheEndSignalsBlockedAndNothingElse) {
  // The child starts with no signal blocked (the spawn's own mask), so what the probe finds
  // blocked the launcher blocked.
  const Outcome outcome = run({launcher().string()});
  ASSERT_TRUE(outcome.status.exitedWith(0)) << outcome.status.describe() << "\n" << outcome.output;
  const std::vector<std::string> blocked = outcome.facts("blocked");
  EXPECT_EQ(std::set<std::string>(blocked.begin(), blocked.end()),
            (std::set<std::string>{"HUP", "INT", "TERM"}));
}

// Started through a link in another folder, with a program of the program's name beside the link,
// that folder as PATH and that program as argv[0]: none of them changes what runs.
TEST_F(Launcher, RunsTheProgramBesideItsOwnFileWhateverItIsStartedAs) {
  const TempDir elsewhere;
  const fs::path link = elsewhere.path() / "mirzu";
  fs::create_symlink(launcher(), link);
  const fs::path decoy = elsewhere.path() / MIRZU_PROGRAM_PLACE;
  fs::copy_file("/bin/false", decoy);
  fs::permissions(decoy, fs::perms::owner_all);

  const std::vector<std::string> argv = {(elsewhere.path() / MIRZU_PROGRAM_PLACE).string()};
  const Outcome outcome =
      run(argv, Environment::inherited().set("PATH", elsewhere.path().string()), link);
  ASSERT_TRUE(outcome.status.exitedWith(0)) << outcome.status.describe() << "\n" << outcome.output;
  EXPECT_EQ(outcome.facts("exe"), std::vector<std::string>{fs::canonical(program()).string()});
  // argv[0] itself is passed on as it came: the window's class is named after it.
  EXPECT_EQ(outcome.facts("arg"), argv);
}

struct Unusable {
  const char* name;
  void (*spoil)(const fs::path& program);
  int exitCode;
  const char* reason;
};

class UnusableProgram : public Launcher, public ::testing::WithParamInterface<Unusable> {};

TEST_P(UnusableProgram, IsSaidOnStandardErrorWithAShellsExitCode) {
  GetParam().spoil(program());
  const Outcome outcome = run({launcher().string()});
  EXPECT_TRUE(outcome.status.exitedWith(GetParam().exitCode)) << outcome.status.describe();
  EXPECT_EQ(outcome.output, "Mirzu could not start: cannot run " + program().string() + ": " +
                                GetParam().reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Programs, UnusableProgram,
    ::testing::Values(Unusable{"Missing", [](const fs::path& program) { fs::remove(program); }, 127,
                               "No such file or directory"},
                      Unusable{"NotExecutable",
                               [](const fs::path& program) {
                                 fs::permissions(program,
                                                 fs::perms::owner_read | fs::perms::owner_write);
                               },
                               126, "Permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mirzu::e2e

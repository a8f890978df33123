#pragma once

#include <filesystem>
#include <string>

#include "child_process.hpp"
#include "desktop.hpp"
#include "file_text.hpp"
#include "temp_dir.hpp"

namespace mirzu::e2e {

// The per-user folders the app may write: HOME and the XDG folders in one temporary folder, kept
// across the runs of one test so that a restart finds what the last run stored.
class Profile {
 public:
  Profile();
  std::filesystem::path home() const { return folder_.path() / "home"; }
  std::filesystem::path data() const { return home() / "data"; }
  // XDG_RUNTIME_DIR: the app's own, owner-only, as a session gives it.
  std::filesystem::path runtime() const { return folder_.path() / "runtime"; }
  // HOME and the XDG folders, with no display server named.
  Environment environment() const;
  // The same on a display server.
  Environment environment(const Desktop& desktop) const;
  // A new file for the output of the next run.
  std::filesystem::path nextLogFile();

 private:
  TempDir folder_;
  int runs_ = 0;
};

// The program under test: MIRZU, else the one this build made.
std::string mirzuExecutable();

// One run of the app on a display, its standard output and error captured in a file.
class App {
 public:
  App(Profile& profile, const Desktop& desktop);
  App(Profile& profile, Environment environment);
  // The same for another copy of the program, such as an installed one.
  App(Profile& profile, Environment environment, const std::string& executable);

  pid_t pid() const { return process_.pid(); }
  // When the program was executed (the spawn returns only after the exec).
  std::chrono::steady_clock::time_point startedAt() const { return process_.startedAt(); }
  bool running() { return process_.running(); }
  void signal(int number) { process_.signal(number); }
  ExitStatus waitExit(milliseconds limit) { return process_.waitExit(limit); }
  std::string output() const { return fileText(log_); }
  // Waits for this process's viewable main window; throws when the app ends first or none comes.
  WindowId waitWindow(Desktop& desktop);

 private:
  std::filesystem::path log_;
  ChildProcess process_;
};

}  // namespace mirzu::e2e

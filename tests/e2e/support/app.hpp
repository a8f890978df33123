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
// What that executable becomes: the built launcher executes the built program in its place; any
// other executable is taken to be the program itself.
std::filesystem::path mirzuProgram();

// One run of the app on a display, its standard output and error captured in a file.
class App {
 public:
  App(Profile& profile, const Desktop& desktop);
  App(Profile& profile, Environment environment);
  // The same for another copy of the program, such as an installed one.
  App(Profile& profile, Environment environment, const std::string& executable);

  pid_t pid() const { return process_.pid(); }
  bool running() { return process_.running(); }
  void signal(int number) { process_.signal(number); }
  // Waits until this process executes `program`: at once for the program itself, after the exec
  // of it for a launcher. False when the process ends first or the time is up.
  bool waitExecuting(const std::filesystem::path& program, milliseconds limit);
  ExitStatus waitExit(milliseconds limit) { return process_.waitExit(limit); }
  std::string output() const { return fileText(log_); }
  // Waits for this process's viewable main window; throws when the app ends first or none comes.
  WindowId waitWindow(Desktop& desktop);

 private:
  std::filesystem::path log_;
  ChildProcess process_;
};

}  // namespace mirzu::e2e

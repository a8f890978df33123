#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wait.hpp"

namespace mirzu::e2e {

// How a child ended, as waitpid reports it.
struct ExitStatus {
  enum class Kind { Exited, Signalled, Running };
  Kind kind = Kind::Running;
  int value = 0;  // the exit code or the signal number

  bool exitedWith(int code) const { return kind == Kind::Exited && value == code; }
  std::string describe() const;
};

// The environment of a child: this process's own, with changes.
class Environment {
 public:
  static Environment inherited();
  Environment& set(const std::string& name, const std::string& value);
  Environment& unset(const std::string& name);
  std::vector<std::string> entries() const;

 private:
  std::map<std::string, std::string> values_;
};

struct SpawnRequest {
  std::vector<std::string> argv{};  // argv[0] is looked up on PATH, unless `program` is given
  Environment environment = Environment::inherited();
  std::filesystem::path outputFile{};  // standard output and error; /dev/null when empty
  std::optional<int> passedFd{};       // handed to the child as descriptor 3
  std::filesystem::path program{};     // the file to execute, when argv[0] is not its name
};

// A child process started with posix_spawn (no shell). One that is still running when the object
// goes is killed and reaped.
//
// The constructor returns once the child has executed the program: glibc's posix_spawn runs the
// child as a vfork, which holds the parent until the exec has succeeded (or reports its failure).
// The program's first instruction may come later, when the scheduler first runs it.
class ChildProcess {
 public:
  explicit ChildProcess(const SpawnRequest& request);
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  void signal(int number);
  // Waits at most `limit` for the end; Kind::Running when the child is still there.
  ExitStatus waitExit(milliseconds limit);

 private:
  pid_t pid_ = -1;
  std::optional<ExitStatus> ended_;
};

}  // namespace mirzu::e2e

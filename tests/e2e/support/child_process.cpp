/*
 * Starts a program with posix_spawn, follows it by pid and turns its wait status into an
 * ExitStatus. The constructor builds the child's descriptors, signal state, arguments and
 * environment from a SpawnRequest. After that signal(), waitExit() and the destructor all ask
 * running() first, which stores the end in ended_ when it sees it. The kernel hands out a wait
 * status once, so later answers come from ended_.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace mirzu::e2e {

std::string ExitStatus::describe() const {
  switch (kind) {
    case Kind::Exited:
      return "exit code " + std::to_string(value);
    case Kind::Signalled:
      return std::string("signal ") + std::to_string(value) + " (" + strsignal(value) + ")";
    case Kind::Running:
      break;
  }
  return "still running";
}

Environment Environment::inherited() {
  Environment environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Splits at the first '=', so "A=b=c" gives the name A and the value "b=c"; an entry without
    // '=' is dropped.
    const auto equals = text.find('=');
    if (equals != std::string::npos)
      environment.values_[text.substr(0, equals)] = text.substr(equals + 1);
  }
  return environment;
}

Environment& Environment::set(const std::string& name, const std::string& value) {
  values_[name] = value;
  return *this;
}

Environment& Environment::unset(const std::string& name) {
  values_.erase(name);
  return *this;
}

std::vector<std::string> Environment::entries() const {
  std::vector<std::string> result;
  result.reserve(values_.size());
  for (const auto& [name, value] : values_) result.emplace_back(name).append("=").append(value);
  return result;
}

namespace {

// The pointers borrow the strings' own buffers, so `texts` must outlive them unchanged. The
// closing null marks the end of the array for posix_spawn.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// posix_spawn's helper objects, destroyed on every path.
struct SpawnActions {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnActions() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The child starts with the end signals at their defaults and none blocked, as from an
    // interactive shell: a test run in the background of a plain shell inherits SIGINT ignored.
    sigset_t ends;
    sigemptyset(&ends);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ends, number);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &ends);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags posix_spawn ignores the two signal sets stored above.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnActions() {
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
};

// Empty for a status that is neither an exit nor a death by signal, so the child still counts as
// running.
std::optional<ExitStatus> statusFrom(int raw) {
  if (WIFEXITED(raw)) return ExitStatus{ExitStatus::Kind::Exited, WEXITSTATUS(raw)};
  if (WIFSIGNALED(raw)) return ExitStatus{ExitStatus::Kind::Signalled, WTERMSIG(raw)};
  return std::nullopt;
}

}  // namespace

ChildProcess::ChildProcess(const SpawnRequest& request) {
  if (request.argv.empty()) throw std::invalid_argument("no program to start");
  SpawnActions spawn;
  const std::string output =
      request.outputFile.empty() ? std::string("/dev/null") : request.outputFile.string();
  posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&spawn.actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  // File actions run in the order they were added: descriptor 1 must be open before 2 becomes its
  // duplicate, and both then append to one file.
  posix_spawn_file_actions_adddup2(&spawn.actions, 1, 2);
  if (request.passedFd) posix_spawn_file_actions_adddup2(&spawn.actions, *request.passedFd, 3);

  std::vector<std::string> argv = request.argv;
  std::vector<std::string> env = request.environment.entries();
  const int failed =
      request.program.empty()
          ? posix_spawnp(&pid_, argv[0].c_str(), &spawn.actions, &spawn.attributes,
                         pointersTo(argv).data(), pointersTo(env).data())
          : posix_spawn(&pid_, request.program.c_str(), &spawn.actions, &spawn.attributes,
                        pointersTo(argv).data(), pointersTo(env).data());
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (failed != 0) {
    pid_ = -1;
    throw std::system_error(
        failed, std::generic_category(),
        "posix_spawn " + (request.program.empty() ? argv[0] : request.program.string()));
  }
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), ended_(other.ended_) {
  // Keeps the moved-from object's destructor from killing or reaping the child that now belongs to
  // this one.
  other.pid_ = -1;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && running()) {
    kill(pid_, SIGKILL);
    int ignored = 0;
    waitpid(pid_, &ignored, 0);
  }
}

bool ChildProcess::running() {
  if (ended_) return false;
  int raw = 0;
  // Returns 0 while the child lives, its pid once it is reaped, and -1 on an error.
  const pid_t got = waitpid(pid_, &raw, WNOHANG);
  if (got == pid_) ended_ = statusFrom(raw);
  // With no status to collect the child counts as ended; -1 matches no real exit code, as those
  // are 0 to 255.
  if (got < 0) ended_ = ExitStatus{ExitStatus::Kind::Exited, -1};
  return !ended_;
}

void ChildProcess::signal(int number) {
  // A child that running() has not reaped keeps its pid, so the signal cannot reach an unrelated
  // process that took over the number.
  if (running()) kill(pid_, number);
}

ExitStatus ChildProcess::waitExit(milliseconds limit) {
  // Woken the moment the process ends, so that what outlives it is seen as it stood then.
  const int handle = running() ? static_cast<int>(syscall(SYS_pidfd_open, pid_, 0U)) : -1;
  if (handle >= 0) {
    pollfd entry{handle, POLLIN, 0};
    while (poll(&entry, 1, static_cast<int>(limit.count())) < 0 && errno == EINTR) {
    }
    close(handle);
  }
  // poll only reports the end, so running() must still collect the status. With a handle the limit
  // was already spent in poll.
  waitUntil([this] { return !running(); }, handle >= 0 ? 0ms : limit, 20ms);
  // An empty ended_ means the time ran out, and a default ExitStatus is Kind::Running.
  return ended_.value_or(ExitStatus{});
}

}  // namespace mirzu::e2e

// What users start: it holds the session's end notices back, then becomes the program itself.
//
// The program links the web view's library tree, which the system's loader takes tens of
// milliseconds to map before any of the program's own code runs; a notice in that time would end
// it at once, without its clean end. This executable is linked statically, so nothing is loaded
// before it runs (the C library's own start before main takes microseconds and maps nothing),
// and its first act blocks the notices. The process then executes the program in its place: the
// same process, with the notices still blocked and any that came still pending, until the
// program's pre-initialisation entry has its handler in place and lets them in
// (src/start/end_signals_early_linux.cpp).
//
// The program is found from this executable's own path alone, never from PATH, argv[0] or the
// environment, so nothing given from outside changes what runs. The arguments and the
// environment pass through unchanged, argv[0] too: the window's class is named after it, as it
// was when the program was started directly.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <string_view>

#include "launcher/program_path.hpp"
#include "start/startup_report.hpp"

extern char** environ;

namespace {

// Relative to this executable's folder (MIRZU_PROGRAM_PLACE, from the build: the program beside
// it in the build tree, ../libexec/mirzu/mirzu in the package).
constexpr std::string_view kProgramPlace = MIRZU_PROGRAM_PLACE;

// The exit codes a shell gives a command it cannot run: not there, or there but not executable.
constexpr int kProgramMissing = 127;
constexpr int kProgramUnusable = 126;

void blockEndSignals() {
  sigset_t ends;
  sigemptyset(&ends);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&ends, signal);
  sigprocmask(SIG_BLOCK, &ends, nullptr);
}

// "Mirzu could not start: <what>[ <path>]: <reason>" on standard error, in one write.
void report(std::string_view what, std::string_view path, std::string_view reason) {
  char line[PATH_MAX + 256];
  std::size_t length = 0;
  for (const std::string_view part : {mirzu::start::kStartFailure, std::string_view(": "), what,
                                      std::string_view(path.empty() ? "" : " "), path,
                                      std::string_view(": "), reason, std::string_view("\n")}) {
    const std::size_t taken =
        part.size() < sizeof line - length ? part.size() : sizeof line - length;
    memcpy(line + length, part.data(), taken);
    length += taken;
  }
  const ssize_t ignored = write(STDERR_FILENO, line, length);
  static_cast<void>(ignored);
}

int exitCodeFor(int error) {
  return error == ENOENT || error == ENOTDIR ? kProgramMissing : kProgramUnusable;
}

}  // namespace

int main(int, char** argv) {
  blockEndSignals();

  char self[PATH_MAX];
  const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self);
  if (selfLength < 0 || static_cast<std::size_t>(selfLength) == sizeof self) {
    const int error = selfLength < 0 ? errno : ENAMETOOLONG;
    report("cannot tell where it is installed from", "/proc/self/exe", strerror(error));
    return exitCodeFor(error);
  }

  char program[PATH_MAX];
  const auto path = mirzu::launcher::programPath(
      std::string_view(self, static_cast<std::size_t>(selfLength)), kProgramPlace, program);
  if (!path.has_value()) {
    report("cannot find its program beside", std::string_view(self, selfLength), path.error().text);
    return kProgramMissing;
  }

  execve(program, argv, environ);
  const int error = errno;
  report("cannot run", *path, strerror(error));
  return exitCodeFor(error);
}

// Stands in for the program beside the launcher in the launcher's tests: says what it was given
// and how it started, one fact a line, on standard output.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

int main(int argc, char** argv) {
  std::printf("pid %d\n", static_cast<int>(getpid()));
  std::printf("exe %s\n", std::filesystem::read_symlink("/proc/self/exe").c_str());
  for (int i = 0; i < argc; ++i) std::printf("arg %s\n", argv[i]);
  const char* probe = std::getenv("MIRZU_PROBE");
  std::printf("env %s\n", probe != nullptr ? probe : "(unset)");
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&blocked, signal) != 1) continue;
    const char* name = sigabbrev_np(signal);
    if (name != nullptr)
      std::printf("blocked %s\n", name);
    else
      std::printf("blocked %d\n", signal);
  }
  return 0;
}

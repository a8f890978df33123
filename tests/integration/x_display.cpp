#include "x_display.hpp"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
// Generous: the suites share the machine with builds and other servers starting and ending.
constexpr auto kStartLimit = std::chrono::seconds(30);

std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

XDisplay::XDisplay() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mirzu-xvfb.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  folder_ = pattern;
  const std::string log = (folder_ / "xvfb.log").string();

  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::abort();
  pid_ = fork();
  if (pid_ == 0) {
    // The display number comes back on fd 3, a number Xvfb leaves alone; whatever fd the pipe
    // happened to get here may not survive the server's own start.
    if (dup2(pipeFds[1], 3) < 0) _exit(127);
    if (pipeFds[0] != 3) close(pipeFds[0]);
    if (pipeFds[1] != 3) close(pipeFds[1]);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, STDOUT_FILENO);
      dup2(out, STDERR_FILENO);
      if (out > STDERR_FILENO) close(out);
    }
    // Without -noreset the server resets when its last client leaves, and a client that connects
    // meanwhile is dropped by that reset: the program's own connection, made just after the check
    // below closed its one, would be refused at random.
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  const auto deadline = Clock::now() + kStartLimit;
  // Xvfb writes the number and the newline separately, and ends itself if the pipe is closed
  // before the newline is written: read the whole line.
  std::string number;
  char buffer[32];
  while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd entry{pipeFds[0], POLLIN, 0};
    if (poll(&entry, 1, 100) <= 0) continue;
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeFds[0]);
  if (number.find('\n') == std::string::npos) fail("Xvfb reported no display number");
  name_ = ":" + std::to_string(std::atoi(number.c_str()));

  // The number comes once the server listens: its first connection needs no wait, and a refusal
  // is a fault of the server, which its log may explain.
  if (Display* display = XOpenDisplay(name_.c_str())) {
    XCloseDisplay(display);
    return;
  }
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    fail("cannot open display " + name_ + ": Xvfb ended (status " + std::to_string(status) +
         ") after reporting it");
  }
  fail("cannot open display " + name_ + " that Xvfb (pid " + std::to_string(pid_) + ") reported");
}

void XDisplay::fail(const std::string& what) {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::fprintf(stderr, "%s; Xvfb's log (%s):\n%s\n", what.c_str(), (folder_ / "xvfb.log").c_str(),
               fileText(folder_ / "xvfb.log").c_str());
  std::abort();
}

XDisplay::~XDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

#include "x_display.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

XDisplay::XDisplay() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::abort();
  pid_ = fork();
  if (pid_ == 0) {
    // The display number comes back on fd 3, a number Xvfb leaves alone; whatever fd the pipe
    // happened to get here may not survive the server's own start.
    if (dup2(pipeFds[1], 3) < 0) _exit(127);
    if (pipeFds[0] != 3) close(pipeFds[0]);
    if (pipeFds[1] != 3) close(pipeFds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  // Xvfb writes the number and the newline separately, and ends itself if the pipe is closed
  // before the newline is written: read the whole line.
  std::string number;
  char buffer[32];
  while (number.find('\n') == std::string::npos) {
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeFds[0]);
  if (number.find('\n') == std::string::npos) {
    std::fprintf(stderr, "Xvfb did not start\n");
    std::abort();
  }
  name_ = ":" + std::to_string(std::atoi(number.c_str()));
}

XDisplay::~XDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

#include "virtual_display.hpp"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <system_error>

#include "file_text.hpp"
#include "x_connection.hpp"

namespace mirzu::e2e {

namespace {

// Both ends of a pipe, closed with the object.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
  void closeWrite() {
    close(write);
    write = -1;
  }
};

// Reads the display number that Xvfb writes once it accepts connections.
std::string readDisplayNumber(int fd, milliseconds limit) {
  std::string text;
  const auto deadline = Clock::now() + limit;
  while (text.find('\n') == std::string::npos && Clock::now() < deadline) {
    pollfd entry{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (poll(&entry, 1, static_cast<int>(std::max<long>(left.count(), 1))) <= 0) continue;
    char buffer[32];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  if (text.empty() || text.find('\n') == std::string::npos) return {};
  return text.substr(0, text.find('\n'));
}

}  // namespace

VirtualDisplay::VirtualDisplay(WindowManager manager) : log_(work_.path() / "xvfb.log") {
  {
    Pipe displayFd;
    // Without -noreset the server resets when its last client leaves, and a client that connects
    // meanwhile is dropped by that reset: the next connection after our first one closed would be
    // refused at random.
    server_.emplace(
        SpawnRequest{.argv = {"Xvfb", "-displayfd", "3", "-screen", "0",
                              std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24",
                              "-nolisten", "tcp", "-noreset"},
                     .outputFile = log_,
                     .passedFd = displayFd.write});
    displayFd.closeWrite();
    const std::string number = readDisplayNumber(displayFd.read, 30s);
    if (number.empty())
      throw std::runtime_error("Xvfb reported no display number; " + aboutServer());
    name_ = ":" + number;
  }
  // The number comes once the server listens: its first connection needs no wait, and a refusal
  // is a fault of the server, which its log may explain.
  XConnection x(name_, [this] { return aboutServer(); });
  if (manager == WindowManager::Absent) return;

  // Its own HOME and XDG folders: openbox reads the system's default configuration only.
  const auto home = work_.path() / "wm-home";
  std::filesystem::create_directories(home);
  manager_.emplace(
      SpawnRequest{.argv = {"openbox"},
                   .environment = Environment::inherited()
                                      .set("DISPLAY", name_)
                                      .set("HOME", home.string())
                                      .set("XDG_CONFIG_HOME", (home / "config").string())
                                      .set("XDG_CACHE_HOME", (home / "cache").string())
                                      .set("XDG_DATA_HOME", (home / "data").string()),
                   .outputFile = work_.path() / "openbox.log"});
  const bool managed = waitUntil(
      [&] {
        const auto check = x.numbers(x.root(), "_NET_SUPPORTING_WM_CHECK");
        return check && !check->empty() && manager_->running();
      },
      30s);
  if (!managed)
    throw std::runtime_error("openbox did not start: " + manager_->waitExit(0ms).describe() + "\n" +
                             fileText(work_.path() / "openbox.log"));
}

std::string VirtualDisplay::aboutServer() {
  if (!server_) return "Xvfb was ended";
  const std::string state = server_->running() ? "running" : server_->waitExit(0ms).describe();
  return "Xvfb (pid " + std::to_string(server_->pid()) + ", " + state + "), its log (" +
         log_.string() + "):\n" + fileText(log_);
}

void VirtualDisplay::shutDown() {
  for (auto* child : {&manager_, &server_}) {
    if (!*child) continue;
    (*child)->signal(SIGTERM);
    (*child)->waitExit(10s);
    child->reset();
  }
}

}  // namespace mirzu::e2e

// Many Xvfb -displayfd servers started and ended side by side, as parallel test runs make them:
// does each client reach its own server, and does a server take the next connection at once?
//
//   build/bench/mirzu_display_stress WORKERS ROUNDS [XVFB OPTION...]
//
// Each worker runs ROUNDS servers one after another, each with a screen width that no other
// worker uses, so that a client can tell its own server from another. Per server: one connection
// (as the fixtures' first), a mark on the root window, closed; at once the next connection (as
// the fixture's or the program's own), which must be accepted, reach the same server and still
// see the mark (gone when the server reset in between); last, a connection through the socket
// file alone, which clients without abstract sockets use. The options default to the fixtures'
// (-nolisten tcp -noreset). Exits 1 when any client was refused or reached another server.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Counts {
  long servers = 0;
  long noNumber = 0;
  long firstRefused = 0;
  long firstElsewhere = 0;
  long nextRefused = 0;
  long nextElsewhere = 0;
  long resetBetween = 0;
  long fileGone = 0;
  long fileElsewhere = 0;

  void add(const Counts& other) {
    servers += other.servers;
    noNumber += other.noNumber;
    firstRefused += other.firstRefused;
    firstElsewhere += other.firstElsewhere;
    nextRefused += other.nextRefused;
    nextElsewhere += other.nextElsewhere;
    resetBetween += other.resetBetween;
    fileGone += other.fileGone;
    fileElsewhere += other.fileElsewhere;
  }
  bool faulty() const {
    return noNumber + firstRefused + firstElsewhere + nextRefused + nextElsewhere > 0;
  }
};

// A file descriptor closed with the object.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

struct PipeEnds {
  Fd read;
  Fd write;
};

PipeEnds makePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) std::exit(2);
  return {Fd(fds[0]), Fd(fds[1])};
}

// An Xvfb with the given screen width, ended (and waited for) with the object.
class Server {
 public:
  Server(int width, const std::vector<std::string>& options) {
    PipeEnds number = makePipe();
    const std::string screen = std::to_string(width) + "x600x24";
    pid_ = fork();
    if (pid_ == 0) {
      dup2(number.write.get(), 3);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      std::vector<const char*> argv{"Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str()};
      for (const auto& option : options) argv.push_back(option.c_str());
      argv.push_back(nullptr);
      execvp("Xvfb", const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    number.write.reset();
    std::string text;
    char buffer[32];
    while (text.find('\n') == std::string::npos) {
      const ssize_t got = read(number.read.get(), buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<size_t>(got));
    }
    if (text.find('\n') != std::string::npos) number_ = text.substr(0, text.find('\n'));
  }
  ~Server() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  const std::string& number() const { return number_; }

 private:
  pid_t pid_ = -1;
  std::string number_;
};

int widthOf(Display* display) {
  return DisplayWidth(display, DefaultScreen(display));
}

// The width of the server behind the display's socket file, or -1 when nothing answers there.
int widthThroughSocketFile(const std::string& number) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "/tmp/.X11-unix/X%s", number.c_str());
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  xcb_connection_t* connection = xcb_connect_to_fd(fd, nullptr);  // owns fd from here
  int width = -1;
  if (xcb_connection_has_error(connection) == 0)
    width = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->width_in_pixels;
  xcb_disconnect(connection);
  return width;
}

bool markSurvived(Display* display) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display, DefaultRootWindow(display),
                     XInternAtom(display, "MIRZU_STRESS_MARK", False), 0, 1, False, AnyPropertyType,
                     &type, &format, &count, &after, &data);
  if (data != nullptr) XFree(data);
  return type != None;
}

void checkOneServer(int width, const std::vector<std::string>& options, Counts& counts) {
  const Server server(width, options);
  ++counts.servers;
  if (server.number().empty()) {
    ++counts.noNumber;
    return;
  }
  const std::string name = ":" + server.number();
  Display* first = XOpenDisplay(name.c_str());
  if (first == nullptr) {
    ++counts.firstRefused;
    return;
  }
  if (widthOf(first) != width) ++counts.firstElsewhere;
  const long value = 1;
  XChangeProperty(first, DefaultRootWindow(first), XInternAtom(first, "MIRZU_STRESS_MARK", False),
                  XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&value),
                  1);
  XSync(first, False);
  XCloseDisplay(first);

  Display* next = XOpenDisplay(name.c_str());
  if (next == nullptr) {
    ++counts.nextRefused;
    return;
  }
  if (widthOf(next) != width) ++counts.nextElsewhere;
  if (!markSurvived(next)) ++counts.resetBetween;
  const int throughFile = widthThroughSocketFile(server.number());
  if (throughFile < 0) ++counts.fileGone;
  if (throughFile >= 0 && throughFile != width) ++counts.fileElsewhere;
  XCloseDisplay(next);
}

int quietIoError(Display*) {
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s WORKERS ROUNDS [XVFB OPTION...]\n", argv[0]);
    return 2;
  }
  const int workers = std::atoi(argv[1]);
  const int rounds = std::atoi(argv[2]);
  std::vector<std::string> options(argv + 3, argv + argc);
  if (options.empty()) options = {"-nolisten", "tcp", "-noreset"};
  XSetIOErrorHandler(quietIoError);

  const auto start = std::chrono::steady_clock::now();
  PipeEnds results = makePipe();
  for (int worker = 0; worker < workers; ++worker) {
    if (fork() != 0) continue;
    results.read.reset();
    Counts counts;
    // Widths from 1000 up in steps of 8: none of the fixtures' screens, none another worker's.
    for (int round = 0; round < rounds; ++round) checkOneServer(1000 + 8 * worker, options, counts);
    const bool sent = write(results.write.get(), &counts, sizeof counts) == sizeof counts;
    _exit(sent ? 0 : 3);
  }
  results.write.reset();
  Counts total;
  Counts one;
  int reported = 0;
  for (; read(results.read.get(), &one, sizeof one) == sizeof one; ++reported) total.add(one);
  while (wait(nullptr) > 0) {
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "%ld servers in %.0f s: no number %ld; first connection refused %ld, another server %ld; "
      "next connection refused %ld, another server %ld, server reset between %ld; socket file "
      "gone %ld, another server's %ld; workers lost %d (Xlib ends a client whose server is gone)\n",
      total.servers, seconds, total.noNumber, total.firstRefused, total.firstElsewhere,
      total.nextRefused, total.nextElsewhere, total.resetBetween, total.fileGone,
      total.fileElsewhere, workers - reported);
  return total.faulty() || reported < workers ? 1 : 0;
}

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "assets/serve.hpp"

namespace mirzu::tools {

// An owned file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// An HTTP/1.1 server on 127.0.0.1 that answers every request through `answer`, whatever its
// method (as the window's asset origin does; HEAD gets the head alone), one thread per connection,
// with keep-alive.
class LoopbackServer {
 public:
  // Gets the origin ("http://127.0.0.1:N") and the request's full address.
  using Answer = std::function<assets::HttpResponse(std::string_view origin, std::string_view url)>;

  // Binds and listens; port 0 takes any free port. Throws std::system_error.
  LoopbackServer(std::uint16_t port, Answer answer);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  std::uint16_t port() const { return port_; }
  const std::string& origin() const { return origin_; }

  // Accepts connections until stop(); then closes every connection and waits for its thread.
  void run();
  // Safe from any thread, and more than once.
  void stop();

 private:
  struct Connection {
    UniqueFd fd;
    std::thread thread;
    std::atomic<bool> done{false};
  };

  void serveConnection(Connection& connection);
  void reapFinished();
  void closeAll();

  Answer answer_;
  UniqueFd listener_;
  UniqueFd wakeRead_, wakeWrite_;
  std::uint16_t port_ = 0;
  std::string origin_;
  std::atomic<bool> stopping_{false};
  std::mutex connectionsMutex_;
  std::list<std::unique_ptr<Connection>> connections_;
};

}  // namespace mirzu::tools

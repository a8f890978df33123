#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

// A minimal HTTP server on 127.0.0.1 that answers every request with one HTML page.
class LoopbackServer {
 public:
  explicit LoopbackServer(std::string page);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // How many requests it has answered.
  int requests() const { return requests_; }

 private:
  void serve();
  void answer(int client);

  std::string page_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::atomic<int> requests_ = 0;
  std::thread thread_;
  std::vector<std::thread> clients_;  // used by the serving thread only
};

#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace mirzu::e2e {

// sway's IPC socket: one request, one reply, a connection each (the reply of a command or a
// query, as JSON text).
class SwayIpc {
 public:
  enum class Message : std::uint32_t { RunCommand = 0, GetOutputs = 3, GetTree = 4 };
  explicit SwayIpc(std::filesystem::path socket) : socket_(std::move(socket)) {}
  // The reply's payload; throws when the socket does not answer.
  std::string request(Message type, const std::string& payload = {}) const;

 private:
  std::filesystem::path socket_;
};

}  // namespace mirzu::e2e

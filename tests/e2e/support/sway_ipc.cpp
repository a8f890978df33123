/*
 * Sends one request to the compositor over its Unix socket and returns the reply's payload. Both
 * directions use the i3 framing: a magic text, a payload length, a message type, then the payload.
 * A request opens its own connection and closes it on return or throw, so no state carries over
 * from one call to the next.
 */
#include "sway_ipc.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace mirzu::e2e {

namespace {

constexpr char kMagic[] = "i3-ipc";
// Leaves out the literal's closing NUL, which is not sent: 6 bytes of magic, and with two 4-byte
// numbers a 14-byte header.
constexpr std::size_t kMagicLength = sizeof kMagic - 1;
constexpr std::size_t kHeaderLength = kMagicLength + 8;

struct Socket {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ~Socket() {
    if (fd >= 0) close(fd);
  }
};

void sendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // A stream socket may take part of the bytes, so the loop goes on from `sent`. MSG_NOSIGNAL
    // turns a closed peer into an error here; without it SIGPIPE could end the test program.
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::system_error(errno, std::generic_category(), "sway IPC send");
    sent += static_cast<std::size_t>(n);
  }
}

std::string receive(int fd, std::size_t length) {
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    // One recv may return less than asked, so reading goes on until `length` bytes are in; a
    // length of 0 returns at once.
    const ssize_t n = recv(fd, bytes.data() + got, length - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("sway IPC: the compositor closed the connection");
    got += static_cast<std::size_t>(n);
  }
  return bytes;
}

}  // namespace

std::string SwayIpc::request(Message type, const std::string& payload) const {
  Socket connection;
  if (connection.fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket_.string();
  // `>=` keeps room for the closing NUL that the copy below includes.
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("IPC path too long");
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (connect(connection.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::system_error(errno, std::generic_category(), "sway IPC connect " + path);

  std::string message(kMagic, kMagicLength);
  // The protocol takes both numbers as 32 bits in the machine's own byte order, so they are copied
  // as they lie in memory. A 4-byte payload makes an 18-byte message.
  const auto length = static_cast<std::uint32_t>(payload.size());
  const auto kind = static_cast<std::uint32_t>(type);
  message.append(reinterpret_cast<const char*>(&length), 4);
  message.append(reinterpret_cast<const char*>(&kind), 4);
  message += payload;
  sendAll(connection.fd, message);

  // The header has a fixed size and is read first, since it alone tells how many payload bytes
  // follow.
  const std::string header = receive(connection.fd, kHeaderLength);
  if (header.compare(0, kMagicLength, kMagic) != 0)
    throw std::runtime_error("sway IPC: not an IPC reply");
  std::uint32_t replyLength = 0;
  std::memcpy(&replyLength, header.data() + kMagicLength, 4);
  return receive(connection.fd, replyLength);
}

}  // namespace mirzu::e2e

#include "server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <system_error>
#include <variant>

#include "http.hpp"

namespace mirzu::tools {
namespace {

// Idle keep-alive connections are closed after this long.
constexpr int kIdleTimeoutMs = 15'000;
// More connections than this at once are answered 503 and closed.
constexpr std::size_t kMaxConnections = 128;

// Call it directly after the failing call, before anything else can change errno.
[[noreturn]] void throwErrno(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// send may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL turns a
// closed peer into a false result instead of a SIGPIPE that would end the process.
bool sendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Request bodies longer than this end the connection instead of being read past.
constexpr std::size_t kMaxSkippedBody = 1 << 20;

// Drops `length` bytes of body: first from what has already been received, then from the socket.
bool skipBody(int fd, std::string& received, std::size_t length) {
  // Bytes beyond the body stay in `received`, as they begin the next request: with 300 buffered
  // and a length of 100, 200 remain.
  const std::size_t buffered = std::min(length, received.size());
  received.erase(0, buffered);
  length -= buffered;
  char chunk[8192];
  while (length > 0) {
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, kIdleTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    // Never asks for more than the body still owes, so the next request's bytes stay in the
    // socket. With 7000 left it reads at most 7000, not 8192.
    const ssize_t got = ::recv(fd, chunk, std::min(length, sizeof chunk), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    length -= static_cast<std::size_t>(got);
  }
  return true;
}

// How reading a request's head ended.
enum class HeadRead { Complete, TooLong, Closed };

// Reads until `received` holds a whole head, and sets `end` to where it ends. (The optional of
// headEnd lives within one turn of the loop: clang-tidy 16's optional-access analysis, given one
// carried across the turns of this loop, at times does not finish.)
HeadRead readHead(int fd, std::string& received, std::size_t& end) {
  char chunk[8192];
  while (true) {
    if (const std::optional<std::size_t> found = headEnd(received)) {
      end = *found;
      return end > kMaxHeadSize ? HeadRead::TooLong : HeadRead::Complete;
    }
    if (received.size() > kMaxHeadSize) return HeadRead::TooLong;
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, kIdleTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return HeadRead::Closed;
    const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return HeadRead::Closed;
    received.append(chunk, static_cast<std::size_t>(got));
  }
}

bool sendAnswer(int fd, const assets::HttpResponse& response, bool keepAlive, bool withBody) {
  const std::string head = responseHead(response, keepAlive);
  if (!sendAll(fd, head)) return false;
  if (!withBody) return true;
  return sendAll(fd, {reinterpret_cast<const char*>(response.body.data()), response.body.size()});
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  // Without this check, assigning an object to itself would close the descriptor it is meant to
  // keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

UniqueFd::~UniqueFd() {
  if (fd_ >= 0) ::close(fd_);
}

// If a step throws, the UniqueFd members already set close their descriptors, although the
// destructor body does not run.
LoopbackServer::LoopbackServer(std::uint16_t port, Answer answer) : answer_(std::move(answer)) {
  listener_ = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener_) throwErrno("socket");
  const int on = 1;
  ::setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throwErrno("bind 127.0.0.1");
  }
  if (::listen(listener_.get(), 64) != 0) throwErrno("listen");
  // Reads back the port actually bound, since with port 0 the system picks it; origin_ has to
  // carry the real number.
  socklen_t length = sizeof address;
  if (::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throwErrno("getsockname");
  }
  port_ = ntohs(address.sin_port);
  origin_ = "http://127.0.0.1:" + std::to_string(port_);

  int pipeFds[2];
  // Non-blocking, so that a write in stop() cannot hang on a full pipe.
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) throwErrno("pipe");
  wakeRead_ = UniqueFd(pipeFds[0]);
  wakeWrite_ = UniqueFd(pipeFds[1]);
}

// A thread still inside run() has to be joined before destruction, because it uses these members.
LoopbackServer::~LoopbackServer() {
  stop();
  closeAll();
}

void LoopbackServer::stop() {
  // The flag is set before the byte is written, so the loop woken by the pipe already sees it. It
  // is never reset, so a stopped server cannot be run again.
  stopping_ = true;
  const char byte = 1;
  // A failure because the pipe is full does no harm: the pipe is then readable anyway and wakes
  // the poll.
  [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite_.get(), &byte, 1);
}

void LoopbackServer::run() {
  while (!stopping_) {
    pollfd watched[2] = {{listener_.get(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
    // The one-second timeout lets finished connections be reaped even when no new client arrives.
    const int ready = ::poll(watched, 2, 1000);
    reapFinished();
    // Covers a timeout and an interrupted poll; both go back to the loop condition.
    if (ready <= 0 || stopping_) continue;
    if (!(watched[0].revents & POLLIN)) continue;
    UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client) {
      // Out of descriptors or a connection reset before accept: wait a moment, keep serving.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        ::poll(nullptr, 0, 50);
      }
      continue;
    }
    std::lock_guard lock(connectionsMutex_);
    if (connections_.size() >= kMaxConnections) {
      sendAnswer(client.get(), plainAnswer(503), false, true);
      continue;
    }
    auto connection = std::make_unique<Connection>();
    connection->fd = std::move(client);
    // The entry lives on the heap, so this reference stays valid while the list changes or is
    // swapped.
    Connection& started = *connection;
    connections_.push_back(std::move(connection));
    // The thread may finish before this assignment does, but reapFinished runs on this same
    // thread, so it never meets a half-set entry.
    started.thread = std::thread([this, &started] { serveConnection(started); });
  }
  closeAll();
}

void LoopbackServer::reapFinished() {
  std::lock_guard lock(connectionsMutex_);
  for (auto it = connections_.begin(); it != connections_.end();) {
    // `done` is the last thing a connection thread sets, so the join is brief. It must come before
    // the erase, since destroying a joinable std::thread ends the program.
    if ((*it)->done) {
      (*it)->thread.join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void LoopbackServer::closeAll() {
  std::list<std::unique_ptr<Connection>> closing;
  {
    std::lock_guard lock(connectionsMutex_);
    // Wakes every connection thread out of its read; each then ends.
    for (auto& connection : connections_) ::shutdown(connection->fd.get(), SHUT_RDWR);
    // Takes the entries out under the lock and joins them outside it. The descriptors close only
    // when `closing` goes away after the joins, so no thread is left using a closed number.
    closing.swap(connections_);
  }
  for (auto& connection : closing) {
    if (connection->thread.joinable()) connection->thread.join();
  }
}

void LoopbackServer::serveConnection(Connection& connection) {
  const int fd = connection.fd.get();
  std::string received;
  bool open = true;
  while (open && !stopping_) {
    std::size_t end = 0;
    const HeadRead read = readHead(fd, received, end);
    if (read == HeadRead::Closed) break;
    if (read == HeadRead::TooLong) {
      sendAnswer(fd, plainAnswer(431), false, true);
      break;
    }

    const auto parsed = parseRequestHead(std::string_view(received).substr(0, end));
    received.erase(0, end);
    if (const auto* error = std::get_if<RequestError>(&parsed)) {
      sendAnswer(fd, plainAnswer(error->status), false, true);
      break;
    }
    const RequestHead& request = std::get<RequestHead>(parsed);
    // The body is never looked at; one of known length is read past so that the connection can
    // carry the next request, and after one of unknown length the connection ends.
    const bool keepAlive = request.keepAlive && !request.chunked &&
                           request.contentLength <= kMaxSkippedBody &&
                           skipBody(fd, received, request.contentLength);
    const std::string url =
        request.target.starts_with('/') ? origin_ + request.target : request.target;
    const assets::HttpResponse response = answer_(origin_, url);
    open = sendAnswer(fd, response, keepAlive, request.method != "HEAD") && keepAlive;
  }
  ::shutdown(fd, SHUT_WR);
  connection.done = true;
}

}  // namespace mirzu::tools

/*
 * Listens on loopback and gives every complete request the same page, whatever was asked for. The
 * constructor binds the socket and starts the accept loop, which hands each connection to a thread
 * of its own. Both loops wake at least every 100 ms to look at the shared stop flag, so the
 * destructor only sets it and joins; the accept loop joins the connection threads before it ends,
 * so none outlives the page it sends.
 */
#include "loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

LoopbackServer::LoopbackServer(std::string page) : page_(std::move(page)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (listener_ < 0 ||
      bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 8) != 0)
    std::abort();
  socklen_t length = sizeof address;
  // The port was left at zero, so the system picked a free one; it is read back before the
  // constructor returns, and url() needs it.
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer() {
  stopping_ = true;
  thread_.join();
  close(listener_);
}

void LoopbackServer::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 100) <= 0) continue;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    // One thread per connection: the engine opens connections ahead of need that may never
    // carry a request, and one such must not hold up the others.
    clients_.emplace_back([this, client] { answer(client); });
  }
  for (auto& thread : clients_) thread.join();
}

void LoopbackServer::answer(int client) {
  // Read the request head; its content does not matter.
  std::string request;
  char buffer[2048];
  // The whole text is searched each time, since the blank line that ends the head may be split
  // between two reads.
  while (!stopping_ && request.find("\r\n\r\n") == std::string::npos) {
    pollfd readable{client, POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0) continue;
    const ssize_t got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
  }
  if (request.find("\r\n\r\n") != std::string::npos) {
    ++requests_;
    const std::string response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                 std::to_string(page_.size()) + "\r\nConnection: close\r\n\r\n" +
                                 page_;
    send(client, response.data(), response.size(), MSG_NOSIGNAL);
  }
  close(client);
}

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "assets/serve.hpp"

namespace mirzu::tools {

// The parts of an HTTP/1.x request head the asset server acts on.
struct RequestHead {
  std::string method;
  std::string target;
  bool keepAlive = true;          // what the client asked for, by version and Connection header
  std::size_t contentLength = 0;  // the body's length by Content-Length
  bool chunked = false;           // a Transfer-Encoding: the body's length is not known up front
};

// A request head that cannot be served, and the status to refuse it with.
struct RequestError {
  int status;
};

// The longest request head accepted; longer ones are refused with 431.
inline constexpr std::size_t kMaxHeadSize = 16 * 1024;

// Where the head ends: the offset just past its blank line, or nothing while it is incomplete.
std::optional<std::size_t> headEnd(std::string_view received);

// Parses a request head (request line and header fields, up to but without the blank line).
// Lines may end in CRLF or a bare LF.
std::variant<RequestHead, RequestError> parseRequestHead(std::string_view head);

// The status line and header block of an answer, Content-Length and Connection included.
std::string responseHead(const assets::HttpResponse& response, bool keepAlive);

// A short plain-text answer the server gives on its own (bad request, head too large).
assets::HttpResponse plainAnswer(int status);

}  // namespace mirzu::tools

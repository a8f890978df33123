/*
 * Finds, parses and writes HTTP/1.x heads as plain text work, without touching a socket. The
 * connection loop asks headEnd whether the bytes received so far hold a whole head, then hands
 * that prefix to parseRequestHead, which consumes it line by line and yields either a request or
 * the status to refuse it with. responseHead produces the bytes that go out before a body, and
 * plainAnswer builds the server's own refusals. Nothing is kept between calls.
 */
#include "http.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "assets/reason_phrase.hpp"

namespace mirzu::tools {
namespace {

bool isTokenChar(char c) {
  // A plain char may be negative, which isalnum must not be given.
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Visible ASCII only: no spaces, no control bytes, nothing above 0x7E.
bool isTargetText(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7F;
  });
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The next line of `text` without its terminator; advances `text` past it.
std::string_view nextLine(std::string_view& text) {
  const std::size_t lf = text.find('\n');
  std::string_view line = text.substr(0, lf);
  // Without a line feed the rest counts as the last line and `text` becomes empty, which ends the
  // callers' loops.
  text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

// Compares whole comma-separated items, ignoring case in `list` only, so `token` must be given in
// lower case. In "keep-alive, Close" the second item starts at 11 and is trimmed and lowered to
// "close".
bool hasToken(std::string_view list, std::string_view token) {
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    if (lowered(trimmed(list.substr(start, end - start))) == token) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

// Looks at what follows each line feed, so CRLF and bare LF may be mixed. For "GET /
// HTTP/1.1\r\n\r\n" the first line feed is at 15 and the result is 18.
std::optional<std::size_t> headEnd(std::string_view received) {
  for (std::size_t lf = received.find('\n'); lf != std::string_view::npos;
       lf = received.find('\n', lf + 1)) {
    if (lf + 1 < received.size() && received[lf + 1] == '\n') return lf + 2;
    if (lf + 2 < received.size() && received[lf + 1] == '\r' && received[lf + 2] == '\n') {
      return lf + 3;
    }
  }
  return std::nullopt;
}

std::variant<RequestHead, RequestError> parseRequestHead(std::string_view head) {
  // Empty lines before the request line are allowed (and ignored).
  std::string_view line;
  do {
    if (head.empty()) return RequestError{400};
    line = nextLine(head);
  } while (line.empty());

  const std::size_t firstSpace = line.find(' ');
  const std::size_t lastSpace = line.rfind(' ');
  // Two different spaces are needed; any further ones fall into the target, where isTargetText
  // refuses them.
  if (firstSpace == std::string_view::npos || firstSpace == lastSpace) return RequestError{400};
  RequestHead request;
  // Method and target are copied, since the server erases the head from its buffer before it uses
  // them.
  request.method = line.substr(0, firstSpace);
  request.target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  const std::string_view version = line.substr(lastSpace + 1);
  if (!isToken(request.method) || !isTargetText(request.target)) return RequestError{400};
  if (version == "HTTP/1.1") {
    request.keepAlive = true;
  } else if (version == "HTTP/1.0") {
    request.keepAlive = false;
  } else if (version.starts_with("HTTP/") && version.size() == 8 &&
             std::isdigit(static_cast<unsigned char>(version[5])) && version[6] == '.' &&
             std::isdigit(static_cast<unsigned char>(version[7]))) {
    // A well-formed but unsupported version, such as HTTP/2.0, gets 505; anything else malformed
    // gets 400.
    return RequestError{505};
  } else {
    return RequestError{400};
  }

  while (!head.empty()) {
    const std::string_view field = nextLine(head);
    if (field.empty()) break;
    const std::size_t colon = field.find(':');
    // No name, a space before the colon, or a folded continuation line: not a valid field.
    if (colon == std::string_view::npos || !isToken(field.substr(0, colon))) {
      return RequestError{400};
    }
    const std::string name = lowered(field.substr(0, colon));
    const std::string_view value = trimmed(field.substr(colon + 1));
    if (name == "connection") {
      if (hasToken(value, "close")) request.keepAlive = false;
      if (hasToken(value, "keep-alive")) request.keepAlive = true;
    } else if (name == "content-length") {
      std::size_t length = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
      // The whole value must be digits that fit size_t: an empty value, "-1", "12a" or an overflow
      // is refused.
      if (error != std::errc() || end != value.data() + value.size()) return RequestError{400};
      request.contentLength = length;
    } else if (name == "transfer-encoding") {
      request.chunked = true;
    }
  }
  return request;
}

std::string responseHead(const assets::HttpResponse& response, bool keepAlive) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " ";
  head += assets::reasonPhrase(response.status);
  head += "\r\n";
  for (const auto& [name, value] : response.headers) {
    head += name;
    head += ": ";
    head += value;
    head += "\r\n";
  }
  // Counts the body even when the server then leaves it out, as it does for HEAD.
  head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  return head;
}

assets::HttpResponse plainAnswer(int status) {
  assets::HttpResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "text/plain"}};
  const std::string body = std::string(assets::reasonPhrase(status)) + "\n";
  response.body.assign(body.begin(), body.end());
  return response;
}

}  // namespace mirzu::tools

/*
 * Maps a status code to fixed text through one switch. The returned views point at string
 * literals, so they stay valid for the whole run, and an unlisted code still yields printable
 * text.
 */
#include "assets/reason_phrase.hpp"

namespace mirzu::assets {

std::string_view reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Content Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Unknown";
  }
}

}  // namespace mirzu::assets

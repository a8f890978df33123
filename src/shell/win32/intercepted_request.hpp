#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/wire.hpp"

namespace mirzu::shell {

// For a web view that lets the host intercept its requests by address (instead of registering
// schemes of the host's own): what one intercepted request is, and the text form of the answers.

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct InterceptedRoute {
  enum class Kind {
    Asset,        // on the asset origin: served by the asset service
    PageRequest,  // a POST to the IPC origin naming a command
    Preflight,    // the web view's CORS preflight for a page request
    NotServed,    // on the IPC origin, but no page request: ends as a failed load
    Elsewhere,    // neither origin: not ours
  };
  Kind kind = Kind::Elsewhere;
  std::string command;  // PageRequest only
};

// `method` as the web view gives it (upper case); `url` the request's full address.
InterceptedRoute routeIntercepted(std::string_view method, std::string_view url,
                                  std::string_view assetOrigin, std::string_view ipcOrigin);

// True when `url` lies on `origin`: the origin itself, or followed by "/", "?" or "#".
bool isOnOrigin(std::string_view url, std::string_view origin);

// "Name: value" lines joined by CR LF, the form in which the control takes a response's headers.
// A CR or LF inside a name or value would start a header of its own, so it is dropped.
std::string headerBlock(const HeaderList& headers);

// The headers of an answer to a page request, readable by the document at `allowedOrigin`.
HeaderList pageAnswerHeaders(std::string_view allowedOrigin, const WireAnswer& answer);

// The answer to the preflight of a page request: it may be sent, with the bridge's two headers.
inline constexpr int kPreflightStatus = 204;
HeaderList preflightHeaders(std::string_view allowedOrigin);

// A page request that gets no answer: no header lets the document read it, so the page sees the
// same failure as a network error.
inline constexpr int kUnansweredStatus = 403;

// The reply of the message channel to the request `id`: {"id":…,"ok":true,"value":<json>} for a
// 2xx answer, {"id":…,"ok":false,"error":"<text>"} for any other.
std::string channelReplyJson(std::string_view idJson, const WireAnswer& answer);

// The request id of a channel message: its "id" member, a JSON number or string, as its JSON text.
std::optional<std::string> channelRequestId(std::string_view messageJson);

}  // namespace mirzu::shell

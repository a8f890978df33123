/*
 * Sorts a request the web view lets the host intercept into a route, and builds the replies:
 * header lists, the header block and the JSON of the message channel. The functions share no
 * state. The id text that channelRequestId() takes from a message has the form that
 * channelReplyJson() expects as its `idJson`.
 */
#include "shell/win32/intercepted_request.hpp"

#include <cstdint>

#include "shell/json_text.hpp"

namespace mirzu::shell {
namespace {

std::string withoutLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

}  // namespace

bool isOnOrigin(std::string_view url, std::string_view origin) {
  if (url.substr(0, origin.size()) != origin) return false;
  if (url.size() == origin.size()) return true;
  const char next = url[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

InterceptedRoute routeIntercepted(std::string_view method, std::string_view url,
                                  std::string_view assetOrigin, std::string_view ipcOrigin) {
  InterceptedRoute route;
  // The IPC address may lie under the asset origin: it is asked first.
  if (!isOnOrigin(url, ipcOrigin)) {
    if (isOnOrigin(url, assetOrigin)) route.kind = InterceptedRoute::Kind::Asset;
    return route;
  }
  // Stays for any other method and for a POST whose address yields no command, so nothing on the
  // IPC origin falls through to the assets.
  route.kind = InterceptedRoute::Kind::NotServed;
  if (method == "OPTIONS") {
    route.kind = InterceptedRoute::Kind::Preflight;
  } else if (method == "POST") {
    if (auto command = commandFromIpcUrl(url)) {
      route.kind = InterceptedRoute::Kind::PageRequest;
      route.command = std::move(*command);
    }
  }
  return route;
}

std::string headerBlock(const HeaderList& headers) {
  std::string out;
  for (const auto& [name, value] : headers) {
    if (!out.empty()) out += "\r\n";
    out += withoutLineBreaks(name);
    out += ": ";
    out += withoutLineBreaks(value);
  }
  return out;
}

HeaderList pageAnswerHeaders(std::string_view allowedOrigin, const WireAnswer& answer) {
  return {{"Access-Control-Allow-Origin", std::string(allowedOrigin)},
          {"Content-Type", std::string(answer.contentType)}};
}

HeaderList preflightHeaders(std::string_view allowedOrigin) {
  return {{"Access-Control-Allow-Origin", std::string(allowedOrigin)},
          {"Access-Control-Allow-Methods", "POST"},
          {"Access-Control-Allow-Headers",
           "Content-Type, " + std::string(kKeyHeader) + ", " + std::string(kRequestIdHeader)}};
}

std::string channelReplyJson(std::string_view idJson, const WireAnswer& answer) {
  std::string out = "{\"id\":" + std::string(idJson);
  if (answer.status >= 200 && answer.status < 300) {
    out += ",\"ok\":true,\"value\":";
    // The body goes in unquoted, so it has to be JSON by itself; one that readJson() rejects
    // becomes null and the reply stays parseable.
    out += readJson(answer.body) ? answer.body : std::string("null");
  } else {
    out += ",\"ok\":false,\"error\":" + quoteJson(answer.body);
  }
  out += "}";
  return out;
}

std::optional<std::string> channelRequestId(std::string_view messageJson) {
  const auto message = readJson(messageJson);
  if (!message || !message->is_object()) return std::nullopt;
  const auto id = message->find("id");
  // The bridge counts its requests: a whole number, short enough to stay exact in JavaScript.
  constexpr std::uint64_t kLimit = 1'000'000'000'000'000;  // 15 digits
  // The test for a missing id comes first, as end() must not be dereferenced. Negative, fractional
  // and string ids are refused.
  if (id == message->end() || !id->is_number_unsigned()) return std::nullopt;
  const auto value = id->get<std::uint64_t>();
  if (value >= kLimit) return std::nullopt;
  // Written afresh from the number, so the text holds digits only and can be pasted into the reply
  // unescaped.
  return std::to_string(value);
}

}  // namespace mirzu::shell

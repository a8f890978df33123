#include "shell/wire.hpp"

#include "shell/address.hpp"
#include "shell/carried_out.hpp"
#include "shell/json_text.hpp"

namespace mirzu::shell {

std::optional<std::string> commandFromIpcUrl(std::string_view url) {
  const std::string prefix = std::string(kIpcOrigin) + "/";
  if (url.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view rest = url.substr(prefix.size());
  // The query and fragment are cut before decoding, so an encoded "?" stays in the command:
  // "a%3Fb?c" gives "a?b".
  rest = rest.substr(0, rest.find_first_of("?#"));
  auto command = percentDecode(rest);
  if (!command || command->empty()) return std::nullopt;
  return command;
}

namespace {

// The text of member `name` of `object` when it is a string; `missing` when there is no such
// member; nothing when it is there but not a string.
std::optional<std::optional<std::string>> stringMember(const nlohmann::json& object,
                                                       std::string_view name) {
  // The outer optional tells whether the member is acceptable, the inner one whether it is there.
  const auto member = object.find(name);
  if (member == object.end()) return std::optional<std::string>();
  if (!member->is_string()) return std::nullopt;
  return std::optional<std::string>(member->get_ref<const std::string&>());
}

}  // namespace

std::optional<WireCall> parseChannelMessage(std::string_view json) {
  const auto message = readJson(json);
  if (!message || !message->is_object()) return std::nullopt;
  auto command = stringMember(*message, "cmd");
  if (!command || !*command || (*command)->empty()) return std::nullopt;
  auto key = stringMember(*message, "key");
  auto document = stringMember(*message, "document");
  auto request = stringMember(*message, "request");
  if (!key || !document || !request) return std::nullopt;
  WireCall call;
  call.command = std::move(**command);
  call.key = std::move(*key);
  call.senderDocument = std::move(*document);
  if (*request && isRequestId(**request)) call.requestId = std::move(*request);
  if (const auto args = message->find("args"); args != message->end()) call.args = jsonText(*args);
  return call;
}

std::optional<CallArguments> readArguments(std::string_view json) {
  CallArguments out;
  // Blank text is no valid JSON, so it has to be accepted before the parser sees it.
  if (json.find_first_not_of(" \t\r\n") == std::string_view::npos) return out;
  const auto args = readJson(json);
  if (!args) return std::nullopt;
  if (args->is_null()) return out;
  if (!args->is_object()) return std::nullopt;
  auto label = stringMember(*args, "label");
  // A label of the wrong type is refused; taken as absent, it would turn the request on the
  // requesting window.
  if (!label) return std::nullopt;
  out.label = std::move(*label);
  return out;
}

WireAnswer successAnswer() {
  return {200, "application/json", "null"};
}

WireAnswer errorAnswer(int status, std::string message) {
  return {status, "text/plain", std::move(message)};
}

}  // namespace mirzu::shell

#include "shell/wire.hpp"

#include "shell/address.hpp"
#include "shell/json_reader.hpp"

namespace mirzu::shell {

std::optional<std::string> commandFromIpcUrl(std::string_view url) {
  const std::string prefix = std::string(kIpcOrigin) + "/";
  if (url.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view rest = url.substr(prefix.size());
  rest = rest.substr(0, rest.find_first_of("?#"));
  auto command = percentDecode(rest);
  if (!command || command->empty()) return std::nullopt;
  return command;
}

std::optional<WireCall> parseChannelMessage(std::string_view json) {
  auto members = readJsonObject(json);
  if (!members) return std::nullopt;
  WireCall call;
  const auto cmd = members->find("cmd");
  if (!cmd) return std::nullopt;
  auto command = readJsonString(*cmd);
  if (!command || command->empty()) return std::nullopt;
  call.command = std::move(*command);
  if (const auto key = members->find("key")) {
    auto text = readJsonString(*key);
    if (!text) return std::nullopt;
    call.key = std::move(*text);
  }
  if (const auto args = members->find("args")) call.args = std::string(*args);
  if (const auto document = members->find("document")) {
    auto text = readJsonString(*document);
    if (!text) return std::nullopt;
    call.senderDocument = std::move(*text);
  }
  return call;
}

std::optional<CallArguments> readArguments(std::string_view json) {
  const auto first = json.find_first_not_of(" \t\r\n");
  const std::string_view trimmed =
      first == std::string_view::npos
          ? std::string_view{}
          : json.substr(first, json.find_last_not_of(" \t\r\n") + 1 - first);
  CallArguments out;
  if (trimmed.empty() || trimmed == "null") return out;
  auto members = readJsonObject(trimmed);
  if (!members) return std::nullopt;
  if (const auto label = members->find("label")) {
    auto text = readJsonString(*label);
    if (!text) return std::nullopt;
    out.label = std::move(*text);
  }
  return out;
}

WireAnswer successAnswer() {
  return {200, "application/json", "null"};
}

WireAnswer errorAnswer(int status, std::string message) {
  return {status, "text/plain", std::move(message)};
}

}  // namespace mirzu::shell

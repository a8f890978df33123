#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirzu::shell {

// The top-level members of one JSON object: each name with the raw text of its value. Enough for
// the page's request arguments, whose values the shell reads one by one.
struct JsonMembers {
  std::vector<std::pair<std::string, std::string_view>> members;

  // The last member of that name (later duplicates win, as in JSON.parse).
  std::optional<std::string_view> find(std::string_view name) const;
};

// Reads `text` as one JSON object; nothing (malformed, or not an object) when it is not one.
std::optional<JsonMembers> readJsonObject(std::string_view text);

// Reads `text` as one JSON string value, escapes decoded to UTF-8.
std::optional<std::string> readJsonString(std::string_view text);

// Whether `text` is exactly one well-formed JSON value.
bool isJsonValue(std::string_view text);

// `text` as a JSON string literal.
std::string quoteJson(std::string_view text);

}  // namespace mirzu::shell

#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace mirzu::shell {

// Nesting deeper than this is refused: no page request needs it.
inline constexpr int kMaxJsonDepth = 64;

// Reads `text` as exactly one JSON value, as the page's JSON.parse reads it: a later duplicate
// name wins, and an escaped lone surrogate (which JSON.stringify writes for a string holding one)
// becomes U+FFFD. Nothing when the text is malformed or nested deeper than kMaxJsonDepth.
std::optional<nlohmann::json> readJson(std::string_view text);

// `text` as a JSON string literal; bytes that are not UTF-8 become U+FFFD.
std::string quoteJson(std::string_view text);

// `value` as compact JSON text.
std::string jsonText(const nlohmann::json& value);

}  // namespace mirzu::shell

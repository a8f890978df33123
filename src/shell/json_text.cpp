#include "shell/json_text.hpp"

#include <cstdint>

namespace mirzu::shell {
namespace {

std::optional<std::uint32_t> hexUnitAt(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  std::uint32_t unit = 0;
  for (const char c : text.substr(at, 4)) {
    unit <<= 4;
    if (c >= '0' && c <= '9') {
      unit |= static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      unit |= static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      unit |= static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return unit;
}

bool isHighSurrogate(std::uint32_t unit) {
  return unit >= 0xD800 && unit < 0xDC00;
}
bool isSurrogate(std::uint32_t unit) {
  return unit >= 0xD800 && unit < 0xE000;
}

// The library refuses a "\uD800"-style escape that is not half of a pair, where JSON.parse takes
// it; such escapes are written as "\ufffd" first. A backslash stands only inside strings in valid
// JSON, so escapes can be found without tracking strings, and the rewrite never turns invalid text
// into valid text.
std::string withLoneSurrogatesReplaced(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] != '\\' || at + 1 == text.size()) {
      out.push_back(text[at++]);
      continue;
    }
    const auto unit = text[at + 1] == 'u' ? hexUnitAt(text, at + 2) : std::nullopt;
    if (!unit || !isSurrogate(*unit)) {
      out.append(text.substr(at, 2));  // any other escape, kept as it is
      at += 2;
      continue;
    }
    if (isHighSurrogate(*unit) && text.substr(at + 6, 2) == "\\u") {
      const auto low = hexUnitAt(text, at + 8);
      if (low && isSurrogate(*low) && !isHighSurrogate(*low)) {
        out.append(text.substr(at, 12));
        at += 12;
        continue;
      }
    }
    out += "\\ufffd";
    at += 6;
  }
  return out;
}

}  // namespace

std::optional<nlohmann::json> readJson(std::string_view text) {
  const std::string repaired = text.find('\\') == std::string_view::npos
                                   ? std::string(text)
                                   : withLoneSurrogatesReplaced(text);
  bool tooDeep = false;
  const auto keepUnlessTooDeep = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
    if (depth > kMaxJsonDepth) tooDeep = true;
    return !tooDeep;
  };
  nlohmann::json value = nlohmann::json::parse(repaired, keepUnlessTooDeep,
                                               /*allow_exceptions=*/false);
  if (tooDeep || value.is_discarded()) return std::nullopt;
  return value;
}

std::string quoteJson(std::string_view text) {
  return jsonText(nlohmann::json(std::string(text)));
}

std::string jsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace mirzu::shell

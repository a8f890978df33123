/*
 * Checks JSON text in one forward pass without building a tree: a cursor over the caller's text
 * moves on as each grammar rule matches, and a value that fits no rule fails the whole read.
 * Values are handed back as slices of the input, so the caller must keep that text alive while it
 * uses them; only strings are decoded into copies. Each reading function makes its own reader and
 * also requires that nothing but whitespace follows. Quoting goes the other way and needs no
 * reader.
 */
#include "shell/json_reader.hpp"

#include <cstdint>

namespace mirzu::shell {
namespace {

// Nesting beyond this is refused rather than walked: the reader recurses once per level.
constexpr int kMaxDepth = 64;

// The cursor never passes the end of the text, which the substr calls rely on, as substr throws
// for a start beyond the end. After a failure the cursor may be left in the middle of a token, so
// a failed reader is not used again.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool atEnd() {
    skipSpace();
    return pos_ == text_.size();
  }

  void skipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  bool consume(char c) {
    skipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  bool peek(char c) {
    skipSpace();
    return pos_ < text_.size() && text_[pos_] == c;
  }

  std::optional<std::string> string() {
    skipSpace();
    if (pos_ >= text_.size() || text_[pos_] != '"') return std::nullopt;
    ++pos_;
    std::string out;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return out;
      // Without the cast, bytes of multi-byte UTF-8 characters would be negative where char is
      // signed, and refused here as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (pos_ >= text_.size()) return std::nullopt;
      switch (text_[pos_++]) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case '/':
          out.push_back('/');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          auto unit = hex4();
          if (!unit) return std::nullopt;
          std::uint32_t code = *unit;
          if (code >= 0xD800 && code < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
            const std::size_t save = pos_;
            pos_ += 2;
            auto low = hex4();
            if (low && *low >= 0xDC00 && *low < 0xE000) {
              code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
            } else {
              // What follows is not a low half, so the loop reads that escape again on its own,
              // and refuses it there if its digits are bad.
              pos_ = save;
            }
          }
          if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;  // a lone surrogate
          appendUtf8(out, code);
          break;
        }
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

  // Skips one value, returning its raw text.
  std::optional<std::string_view> value(int depth = 0) {
    // Arrays and objects pass depth + 1 to what they hold, so a value at depth 64 is still read
    // and one at depth 65 is refused.
    if (depth > kMaxDepth) return std::nullopt;
    skipSpace();
    // Taken after the whitespace, so the slice holds the value alone: the member in {"a": [1, 2] }
    // yields [1, 2].
    const std::size_t start = pos_;
    if (pos_ >= text_.size()) return std::nullopt;
    const char c = text_[pos_];
    bool ok = false;
    if (c == '"') {
      ok = string().has_value();
    } else if (c == '{') {
      ok = object(depth, nullptr);
    } else if (c == '[') {
      ok = array(depth);
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      ok = number();
    } else {
      ok = word("true") || word("false") || word("null");
    }
    if (!ok) return std::nullopt;
    return text_.substr(start, pos_ - start);
  }

  // With a null `out` the members are checked and dropped, which is how nested objects are
  // skipped. A comma must be followed by another name, so {"a":1,} fails.
  bool object(int depth, JsonMembers* out) {
    if (!consume('{')) return false;
    if (consume('}')) return true;
    do {
      auto name = string();
      if (!name || !consume(':')) return false;
      auto raw = value(depth + 1);
      if (!raw) return false;
      if (out) out->members.emplace_back(std::move(*name), *raw);
    } while (consume(','));
    return consume('}');
  }

 private:
  bool array(int depth) {
    if (!consume('[')) return false;
    if (consume(']')) return true;
    do {
      if (!value(depth + 1)) return false;
    } while (consume(','));
    return consume(']');
  }

  bool number() {
    const std::size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    if (pos_ >= text_.size()) return false;
    // A leading zero ends the integer part: in 01 the number is 0, and the 1 left over makes the
    // caller fail.
    if (text_[pos_] == '0') {
      ++pos_;
    } else if (!digits()) {
      return false;
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      if (!digits()) return false;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) return false;
    }
    return pos_ > start;
  }

  bool digits() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  // The cursor moves only on a full match, so the caller can try one word after another from the
  // same place.
  bool word(std::string_view w) {
    if (text_.substr(pos_, w.size()) != w) return false;
    pos_ += w.size();
    return true;
  }

  std::optional<std::uint32_t> hex4() {
    if (pos_ + 4 > text_.size()) return std::nullopt;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[pos_++];
      v <<= 4;
      if (h >= '0' && h <= '9') {
        v |= static_cast<std::uint32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        v |= static_cast<std::uint32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        v |= static_cast<std::uint32_t>(h - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return v;
  }

  static void appendUtf8(std::string& out, std::uint32_t code) {
    // The caller has already replaced surrogates, so each code here has a valid encoding: U+20AC
    // takes the three-byte branch and becomes E2 82 AC.
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::string_view> JsonMembers::find(std::string_view name) const {
  // The scan runs to the end instead of stopping at the first match, so a repeated name yields its
  // last value.
  std::optional<std::string_view> found;
  for (const auto& [member, raw] : members)
    if (member == name) found = raw;
  return found;
}

std::optional<JsonMembers> readJsonObject(std::string_view text) {
  Reader reader(text);
  JsonMembers out;
  if (!reader.peek('{') || !reader.object(0, &out) || !reader.atEnd()) return std::nullopt;
  return out;
}

std::optional<std::string> readJsonString(std::string_view text) {
  Reader reader(text);
  auto out = reader.string();
  if (!out || !reader.atEnd()) return std::nullopt;
  return out;
}

bool isJsonValue(std::string_view text) {
  Reader reader(text);
  return reader.value().has_value() && reader.atEnd();
}

std::string quoteJson(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0xF]);
        } else {
          out.push_back(c);
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace mirzu::shell

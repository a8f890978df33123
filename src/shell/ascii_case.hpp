#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace mirzu::shell {

// `text` with its ASCII letters in lower case, for names compared without regard to case.
inline std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace mirzu::shell

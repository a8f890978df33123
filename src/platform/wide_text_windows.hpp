#pragma once

#include <string>
#include <string_view>

namespace mirzu::platform {

// UTF-16 (the system's wide text) to UTF-8 and back. Unpaired surrogates and invalid bytes become
// U+FFFD, as the system's converter does.
std::string toUtf8(std::wstring_view wide);
std::wstring toWide(std::string_view utf8);

}  // namespace mirzu::platform

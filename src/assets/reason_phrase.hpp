#pragma once

#include <string_view>

namespace mirzu::assets {

// The reason phrase of an HTTP status that the shell or its tools send ("OK", "Not Found", …);
// "Unknown" for any other.
std::string_view reasonPhrase(int status);

}  // namespace mirzu::assets

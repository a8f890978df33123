#pragma once

#include <string_view>

namespace mirzu::permissions {

// Shell-style pattern matching of a whole text: "*" matches any run of characters, "?" any one
// character, "[...]" one character of a set ("a-z" ranges, "!" or "^" first negates, "]" first is
// literal), and "\" makes the next character literal. A "[" without its "]" is literal.
bool globMatch(std::string_view pattern, std::string_view text);

}  // namespace mirzu::permissions

#pragma once

#include <string_view>

namespace mirzu::config {

// Three lower-case reverse-domain labels ("dev.quenlo.mirzu"): letters, digits and inner hyphens,
// each label starting with a letter and at most 63 characters. Such a text is safe as a folder
// name.
bool isSafeIdentifier(std::string_view identifier);

}  // namespace mirzu::config

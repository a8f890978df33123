#pragma once

#include <string>

namespace mirzu::platform {

// The calling thread's name as the system records it; "<unnamed>" when it has none.
std::string currentThreadName();

}  // namespace mirzu::platform

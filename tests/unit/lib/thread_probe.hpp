#pragma once

#include <cstddef>
#include <string>

namespace mirzu::lib::testing {

// The calling thread's stack size and name as this platform's system keeps them.
std::size_t currentStackSize();
std::string currentSystemThreadName();

}  // namespace mirzu::lib::testing

#pragma once

#include <cstddef>
#include <string>

namespace mirzu::start::testing {

// The calling thread's stack size and name as this platform's system keeps them.
std::size_t currentStackSize();
std::string currentSystemThreadName();

}  // namespace mirzu::start::testing

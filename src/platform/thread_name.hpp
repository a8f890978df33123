#pragma once

#include <string>

namespace mirzu::platform {

// The calling thread's name as the system records it; "<unnamed>" when it has none.
std::string currentThreadName();

// Names the calling thread for the system (and its debuggers and fault reports). A name the
// system refuses (on Linux, longer than 15 characters) leaves the thread unnamed.
void setCurrentThreadName(const char* name);

}  // namespace mirzu::platform

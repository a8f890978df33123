#pragma once

#include <windows.h>

#include <string>

namespace mirzu::shell::win32 {

// "0x80070005 (Access is denied.)": the code, and the system's words for it where it has some.
std::string describeHresult(HRESULT result);

}  // namespace mirzu::shell::win32

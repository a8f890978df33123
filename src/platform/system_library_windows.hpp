#pragma once

#include <windows.h>

namespace mirzu::platform {

// The address of `name` in the system DLL `library`, or nothing when this system lacks either.
// Only the system folder is searched, so no DLL beside the executable can stand in. The library
// stays loaded for the life of the process: what it returns may be called at any time.
void* findSystemFunction(const wchar_t* library, const char* name);

// The same, typed. GetProcAddress gives a FARPROC; the cast goes through void* because casting
// one function type to another directly is rejected (-Wcast-function-type).
template <typename Function>
Function* systemFunction(const wchar_t* library, const char* name) {
  return reinterpret_cast<Function*>(findSystemFunction(library, name));
}

}  // namespace mirzu::platform

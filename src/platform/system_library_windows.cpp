/*
 * Reuses a module already loaded under that name before loading one from System32; no reference is
 * released here.
 */
#include "platform/system_library_windows.hpp"

namespace mirzu::platform {

void* findSystemFunction(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  if (!module) module = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}

}  // namespace mirzu::platform

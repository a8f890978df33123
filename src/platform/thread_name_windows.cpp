/*
 * Reads and sets the calling thread's description, converting between the system's UTF-16 and the
 * program's UTF-8. Where the functions are absent, reading gives "<unnamed>" and setting does
 * nothing.
 */
#include <windows.h>

#include "platform/system_library_windows.hpp"
#include "platform/thread_name.hpp"
#include "platform/wide_text_windows.hpp"

namespace mirzu::platform {

namespace {

// Windows 10 1607 and later; looked up at run time so that the program still starts without them.
using GetThreadDescriptionFunction = HRESULT WINAPI(HANDLE thread, PWSTR* description);
using SetThreadDescriptionFunction = HRESULT WINAPI(HANDLE thread, PCWSTR description);

}  // namespace

std::string currentThreadName() {
  auto* getDescription =
      systemFunction<GetThreadDescriptionFunction>(L"kernel32.dll", "GetThreadDescription");
  PWSTR description = nullptr;
  if (!getDescription || FAILED(getDescription(GetCurrentThread(), &description)) || !description) {
    return "<unnamed>";
  }
  std::string name = toUtf8(description);
  // The system allocated this text for the caller; it is freed only after toUtf8 has made its own
  // copy.
  LocalFree(description);
  // A thread that was never named can succeed with an empty description.
  return name.empty() ? "<unnamed>" : name;
}

void setCurrentThreadName(const char* name) {
  if (auto* describe =
          systemFunction<SetThreadDescriptionFunction>(L"kernel32.dll", "SetThreadDescription")) {
    describe(GetCurrentThread(), toWide(name).c_str());
  }
}

}  // namespace mirzu::platform

#pragma once

#include <windows.h>

#include <string>

namespace mirzu::windows_tests {

// The Windows path of a program that CTest names in the environment variable `variable`; empty
// when unset.
std::wstring programPath(const wchar_t* variable);

// A child process with its standard error in a file; ended and closed when the object goes.
class ChildProcess {
 public:
  // Starts `program`; its standard error goes to `stderrFile` when that is not empty.
  ChildProcess(const std::wstring& program, const std::wstring& stderrFile = L"");
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return process_.hProcess != nullptr; }
  DWORD id() const { return process_.dwProcessId; }
  // Waits up to `milliseconds` for the end; the exit status, or nothing when still running.
  bool waitForExit(DWORD milliseconds, DWORD& status);

 private:
  PROCESS_INFORMATION process_{};
};

// The first visible top-level window of process `pid` with `className`, waited for up to
// `milliseconds`; null when none appeared.
HWND waitForWindow(DWORD pid, const wchar_t* className, DWORD milliseconds);

// Polls `condition` until it holds or `milliseconds` have passed; whether it held.
template <typename Condition>
bool waitUntil(Condition condition, DWORD milliseconds) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  while (!condition()) {
    if (GetTickCount64() > deadline) return false;
    Sleep(10);
  }
  return true;
}

// The whole text of a file (UTF-8 bytes as they are).
std::string readFile(const std::wstring& path);

}  // namespace mirzu::windows_tests

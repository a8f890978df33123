// Presses OK in the "Error" dialog of a running mirzu.exe, once it appears (up to 30 s). For the
// shell-level test that started mirzu.exe itself and so knows no Windows process id of it.
#include <windows.h>

#include <string>

#include "program_under_test.hpp"

namespace {

bool isMirzu(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return false;
  wchar_t image[MAX_PATH * 2];
  DWORD length = MAX_PATH * 2;
  const bool named = QueryFullProcessImageNameW(process, 0, image, &length);
  CloseHandle(process);
  const std::wstring path(image, named ? length : 0);
  return path.size() >= 9 && _wcsicmp(path.c_str() + path.size() - 9, L"mirzu.exe") == 0;
}

HWND findErrorDialog() {
  for (HWND dialog = FindWindowExW(nullptr, nullptr, L"#32770", L"Error"); dialog;
       dialog = FindWindowExW(nullptr, dialog, L"#32770", L"Error")) {
    DWORD pid = 0;
    GetWindowThreadProcessId(dialog, &pid);
    if (isMirzu(pid)) return dialog;
  }
  return nullptr;
}

}  // namespace

int main() {
  HWND dialog = nullptr;
  if (!mirzu::windows_tests::waitUntil([&] { return (dialog = findErrorDialog()) != nullptr; },
                                       30000)) {
    return 1;
  }
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  return 0;
}

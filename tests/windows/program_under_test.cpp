#include "program_under_test.hpp"

#include <vector>

namespace mirzu::windows_tests {

std::wstring programPath(const wchar_t* variable) {
  wchar_t path[MAX_PATH * 2];
  const DWORD length = GetEnvironmentVariableW(variable, path, MAX_PATH * 2);
  if (length == 0 || length >= MAX_PATH * 2) return {};
  return std::wstring(path, length);
}

ChildProcess::ChildProcess(const std::wstring& program, const std::wstring& stderrFile) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  HANDLE errorFile = nullptr;
  if (!stderrFile.empty()) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    errorFile = CreateFileW(stderrFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = errorFile;
  }
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, errorFile != nullptr,
                      0, nullptr, nullptr, &startup, &process_)) {
    process_ = {};
  }
  if (errorFile) CloseHandle(errorFile);
}

ChildProcess::~ChildProcess() {
  if (!process_.hProcess) return;
  DWORD status = 0;
  if (!waitForExit(0, status)) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

bool ChildProcess::waitForExit(DWORD milliseconds, DWORD& status) {
  if (WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0) return false;
  GetExitCodeProcess(process_.hProcess, &status);
  return true;
}

namespace {

struct Search {
  DWORD pid;
  const wchar_t* className;
  HWND found;
};

BOOL CALLBACK visit(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[128] = {};
  GetClassNameW(window, name, 128);
  if (owner == search->pid && IsWindowVisible(window) && wcscmp(name, search->className) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND waitForWindow(DWORD pid, const wchar_t* className, DWORD milliseconds) {
  Search search{pid, className, nullptr};
  waitUntil(
      [&] {
        EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      milliseconds);
  return search.found;
}

std::string readFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  CloseHandle(file);
  return text;
}

}  // namespace mirzu::windows_tests

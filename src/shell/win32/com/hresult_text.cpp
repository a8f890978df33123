/*
 * Formats an HRESULT as hexadecimal, followed by the system's message in brackets when there is
 * one.
 */
#include "shell/win32/com/hresult_text.hpp"

#include <cstdio>

#include "platform/wide_text_windows.hpp"

namespace mirzu::shell::win32 {

std::string describeHresult(HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  std::string out = code;

  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  if (length > 0 && text) {
    std::wstring words(text, length);
    // System messages usually end in a line break, which would split the caller's line.
    while (!words.empty() &&
           (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' '))
      words.pop_back();
    if (!words.empty()) out += " (" + platform::toUtf8(words) + ")";
  }
  // FormatMessageW allocated this buffer, so it is freed here, after its text has been copied into
  // `words`.
  if (text) LocalFree(text);
  return out;
}

}  // namespace mirzu::shell::win32

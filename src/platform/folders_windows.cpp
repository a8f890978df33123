#include <windows.h>

#include "platform/folders.hpp"
#include "platform/wide_text_windows.hpp"

namespace mirzu::platform {
namespace {

bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The system's message for `error`, without its line break.
std::string describeError(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length && text ? std::wstring(text, length) : std::wstring();
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.'))
    message.pop_back();
  if (message.empty()) return "error " + std::to_string(error);
  return toUtf8(message);
}

}  // namespace

std::optional<std::string> makeFolders(std::string_view folder) {
  std::wstring path = toWide(folder);
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  if (path.empty()) return describeError(ERROR_PATH_NOT_FOUND);
  // The root is never made: a drive's "C:" or a share's "\\server\share".
  constexpr auto npos = std::wstring::npos;
  std::size_t root = 0;
  if (path.size() >= 2 && path[1] == L':') {
    root = 2;
  } else if (path.starts_with(L"\\\\")) {
    const std::size_t server = path.find(L'\\', 2);
    root = server == npos ? npos : path.find(L'\\', server + 1);
    if (root == npos) root = path.size();
  }
  // Each folder from the top down; those already there are passed over.
  for (std::size_t end = path.find(L'\\', root + 1);; end = path.find(L'\\', end + 1)) {
    const std::wstring prefix = path.substr(0, end);
    if (prefix.size() > root && !isFolder(prefix) && !CreateDirectoryW(prefix.c_str(), nullptr)) {
      const DWORD error = GetLastError();
      // Something else of that name is in the way, or another process made the folder meanwhile.
      if (error != ERROR_ALREADY_EXISTS) return describeError(error);
      // Worded as the POSIX error is, with what stands in the way.
      if (!isFolder(prefix)) return "Not a directory: " + toUtf8(prefix);
    }
    if (end == npos) break;
  }
  return std::nullopt;
}

}  // namespace mirzu::platform

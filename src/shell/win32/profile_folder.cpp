/*
 * Builds the path of the application's profile folder from a base folder and an identifier, as
 * text only: it neither creates the folder nor looks for it on disk. An unsafe identifier or a
 * relative base gives nothing.
 */
#include "shell/win32/profile_folder.hpp"

#include "config/identifier.hpp"
#include "platform/wide_text_windows.hpp"

namespace mirzu::shell::win32 {

namespace {

// "C:\…" or "\\server\share\…".
bool isAbsolute(std::wstring_view path) {
  const bool drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
  const bool share = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
  return drive || share;
}

}  // namespace

std::optional<ProfileFolders> profileFoldersUnder(std::wstring_view localAppData,
                                                  std::string_view identifier) {
  if (!config::isSafeIdentifier(identifier) || !isAbsolute(localAppData)) return std::nullopt;
  std::wstring folder(localAppData);
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  // The separators stripped above make this the only one: "D:\Data\" and "app" give "D:\Data\app".
  folder += L'\\';
  folder += platform::toWide(identifier);
  const std::string utf8 = platform::toUtf8(folder);
  return ProfileFolders{utf8, utf8, false};
}

}  // namespace mirzu::shell::win32

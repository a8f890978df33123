#include "launcher/program_path.hpp"

#include <algorithm>

namespace mirzu::launcher {
namespace {

constexpr std::string_view kUp = "../";

std::unexpected<PathError> failed(PathErrorCode code, const char* text) {
  return std::unexpected(PathError{code, text});
}

// These stay clear of string_view's substr, and of starts_with, which uses it: unoptimised, its
// range check brings in the C++ library's runtime.

bool beginsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::string_view(text.data(), prefix.size()) == prefix;
}

// The part of `path` before its last slash ("" for one directly under the root).
std::string_view folderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string_view(path.data(), slash == std::string_view::npos ? 0 : slash);
}

// A place's steps after its leading "../": each a name, never empty, "." or "..".
bool plainSteps(std::string_view rest) {
  if (rest.empty()) return false;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view step(rest.data(), slash == std::string_view::npos ? rest.size() : slash);
    if (step.empty() || step == "." || step == "..") return false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}

}  // namespace

std::expected<std::string_view, PathError> programPath(std::string_view launcherPath,
                                                       std::string_view place,
                                                       std::span<char> out) {
  if (launcherPath.empty() || launcherPath.front() != '/')
    return failed(PathErrorCode::LauncherNotAbsolute, "the launcher's own path is not absolute");

  // The launcher's folder, without its trailing slash ("" for the root).
  std::string_view folder = folderOf(launcherPath);
  std::string_view rest = place;
  while (beginsWith(rest, kUp)) {
    if (folder.empty())
      return failed(PathErrorCode::AboveTheRoot, "the program's place climbs above the root");
    folder = folderOf(folder);
    rest.remove_prefix(kUp.size());
  }
  if (!plainSteps(rest))
    return failed(PathErrorCode::PlaceNotRelative,
                  "the program's place is not a plain relative path");

  const std::size_t length = folder.size() + 1 + rest.size();
  if (length + 1 > out.size())
    return failed(PathErrorCode::TooLong, "the program's path is too long");
  char* end = std::copy(folder.begin(), folder.end(), out.data());
  *end++ = '/';
  end = std::copy(rest.begin(), rest.end(), end);
  *end = '\0';
  return std::string_view(out.data(), length);
}

}  // namespace mirzu::launcher

#pragma once

#include <expected>
#include <span>
#include <string_view>

// Where the launcher finds the program it starts. Plain values in and out, no system calls: the
// launcher links no library beyond the C library, so this stays free of the C++ library's runtime.
namespace mirzu::launcher {

enum class PathErrorCode {
  LauncherNotAbsolute,  // the launcher's own path is not an absolute one
  PlaceNotRelative,  // the program's place is empty, absolute, or has an empty, "." or inner ".."
                     // step
  AboveTheRoot,      // the place's leading ".." steps climb above "/"
  TooLong,           // the result and its terminating NUL do not fit the buffer
};

struct PathError {
  PathErrorCode code;
  const char* text;
};

// The program that the launcher at `launcherPath` starts: `place`, read from the launcher's own
// folder, each leading "../" taking one folder off it ("../libexec/mirzu/mirzu" from
// "/usr/bin/mirzu" is "/usr/libexec/mirzu/mirzu"). Written into `out` with a terminating NUL; the
// result views `out` without it. `launcherPath` is what /proc/self/exe names, which the kernel
// gives with every link resolved, so no step of it needs reading again.
std::expected<std::string_view, PathError> programPath(std::string_view launcherPath,
                                                       std::string_view place, std::span<char> out);

}  // namespace mirzu::launcher

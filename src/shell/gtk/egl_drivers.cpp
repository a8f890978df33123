#include "shell/gtk/egl_drivers.hpp"

#include <EGL/egl.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace mirzu::shell::gtk {

void keepEglDriversOutOfTheHost() {
  constexpr const char* kDriverList = "__EGL_VENDOR_LIBRARY_FILENAMES";
  const char* set = std::getenv(kDriverList);
  const std::optional<std::string> users = set ? std::optional<std::string>(set) : std::nullopt;
  setenv(kDriverList, "", 1);
  // The dispatcher's first call: it reads its list of drivers now, and never again.
  eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (users)
    setenv(kDriverList, users->c_str(), 1);
  else
    unsetenv(kDriverList);
}

}  // namespace mirzu::shell::gtk

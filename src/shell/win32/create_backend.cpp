/*
 * Opens the Win32 backend and hands it over as a Backend pointer, or passes on its error.
 */
#include "shell/win32/backend.hpp"

namespace mirzu::shell {

Outcome<std::unique_ptr<Backend>> createPlatformBackend(ShellEvents& events) {
  auto backend = win32::Win32Backend::open(events);
  if (!backend.ok()) return backend.error();
  return std::unique_ptr<Backend>(std::move(backend.value()));
}

}  // namespace mirzu::shell

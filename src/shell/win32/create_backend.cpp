#include "shell/win32/backend.hpp"

namespace mirzu::shell {

std::expected<std::unique_ptr<Backend>, Failure> createPlatformBackend(ShellEvents& events) {
  auto backend = win32::Win32Backend::open(events);
  if (!backend.has_value()) return std::unexpected(backend.error());
  return std::unique_ptr<Backend>(std::move(backend.value()));
}

}  // namespace mirzu::shell

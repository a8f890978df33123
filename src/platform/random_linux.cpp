#include <sys/random.h>

#include <cerrno>
#include <system_error>

#include "platform/fault.hpp"
#include "platform/random.hpp"

namespace mirzu::platform {

void fillSystemRandom(std::span<std::uint8_t> out) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // Blocks only until the kernel's pool is first initialised; large requests may come back short.
    const ssize_t got = getrandom(out.data() + filled, out.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      reportFault("the system random source failed: " +
                  std::error_code(errno, std::generic_category()).message());
    }
    filled += static_cast<std::size_t>(got);
  }
}

}  // namespace mirzu::platform

#include <windows.h>

#include "platform/fail_fast.hpp"

namespace mirzu::platform {

namespace {

// The fail-fast code for a fatal application exit.
constexpr unsigned kFastFailFatalAppExit = 7;
constexpr UINT kStackBufferOverrun = 0xC0000409;

}  // namespace

// The fail-fast service: the `int 0x29` instruction with the code in ecx raises an exception that
// no handler sees; the process ends at once with 0xC0000409 and no exit clean-up. mingw-w64 has
// no intrinsic for it, so it is written out.
void failFast() noexcept {
  asm volatile("int $0x29" : : "c"(kFastFailFatalAppExit) : "memory");
  // Not reached on a system that has the service; the same status, still without clean-up.
  TerminateProcess(GetCurrentProcess(), kStackBufferOverrun);
  __builtin_unreachable();
}

}  // namespace mirzu::platform

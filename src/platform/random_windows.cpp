#include <windows.h>
// After windows.h, which it needs.
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/fault.hpp"
#include "platform/random.hpp"
#include "platform/system_library_windows.hpp"

namespace mirzu::platform {

namespace {

// The system's own generator (bcryptprimitives.dll), declared by no mingw-w64 header.
using ProcessPrngFunction = BOOL WINAPI(PBYTE data, SIZE_T size);
// Looked up too rather than imported: bcrypt.dll is not one of the system's known DLLs, and an
// import would be searched for beside the executable first.
using BCryptGenRandomFunction = NTSTATUS WINAPI(BCRYPT_ALG_HANDLE algorithm, PUCHAR buffer,
                                                ULONG size, ULONG flags);

std::string statusText(NTSTATUS status) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(status));
  return text;
}

}  // namespace

void fillSystemRandom(std::span<std::uint8_t> out) {
  if (out.empty()) return;
  if (auto* processPrng =
          systemFunction<ProcessPrngFunction>(L"bcryptprimitives.dll", "ProcessPrng")) {
    // Documented never to fail.
    processPrng(out.data(), out.size());
    return;
  }
  // Older systems (and Wine) lack it; the system-preferred generator is the same strength.
  auto* genRandom = systemFunction<BCryptGenRandomFunction>(L"bcrypt.dll", "BCryptGenRandom");
  if (!genRandom) reportFault("the system has no cryptographic random source");
  std::size_t filled = 0;
  while (filled < out.size()) {
    const auto chunk = static_cast<ULONG>(
        std::min<std::size_t>(out.size() - filled, std::numeric_limits<ULONG>::max()));
    const NTSTATUS status =
        genRandom(nullptr, out.data() + filled, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status != 0) reportFault("the system random source failed: " + statusText(status));
    filled += chunk;
  }
}

}  // namespace mirzu::platform

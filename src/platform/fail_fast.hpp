#pragma once

namespace mirzu::platform {

// Ends the process at once, abnormally, with no exit clean-up (the fail-fast service; on Windows
// fast-fail code 7, on Linux an uncatchable abnormal end by signal).
[[noreturn]] void failFast() noexcept;

}  // namespace mirzu::platform

#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace mirzu::platform {

// "fault in thread '<thread>' at <file>:<line>: <message>", one line with its newline. A file
// path below the source tree is shown relative to it.
std::string formatFaultReport(std::string_view threadName, std::string_view file,
                              std::uint_least32_t line, std::string_view message);

// The fault policy: reports the fault on standard error with the calling thread's name and the
// source position, then ends the process through failFast. Nothing unwinds and nothing can catch
// it.
[[noreturn]] void reportFault(std::string_view message,
                              std::source_location where = std::source_location::current());

}  // namespace mirzu::platform

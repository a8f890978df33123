#pragma once

#include <string>
#include <string_view>

namespace mirzu::start {

// The fixed start-up reports: the message, ": " and the reason.
inline constexpr std::string_view kThreadFailure = "unable to create thread with 8MiB stack";
inline constexpr std::string_view kStartFailure = "Mirzu could not start";
inline constexpr std::string_view kSetupFailure = "Failed to setup app";

std::string startupReport(std::string_view message, std::string_view reason);

// Writes the report on standard error and ends the process through fail-fast.
[[noreturn]] void failStartup(std::string_view message, std::string_view reason);

}  // namespace mirzu::start

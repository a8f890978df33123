/*
 * Joins message and reason into one line on standard error; failStartup flushes it before
 * failFast, since nothing after that call runs.
 */
#include "start/startup_report.hpp"

#include <cstdio>

#include "platform/fail_fast.hpp"

namespace mirzu::start {

std::string startupReport(std::string_view message, std::string_view reason) {
  std::string line(message);
  line += ": ";
  line += reason;
  return line;
}

void failStartup(std::string_view message, std::string_view reason) {
  const std::string line = startupReport(message, reason) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  platform::failFast();
}

}  // namespace mirzu::start

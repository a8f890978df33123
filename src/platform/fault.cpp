/*
 * Builds the fault report as one complete string, writes it to standard error in a single call and
 * then ends the process.
 */
#include "platform/fault.hpp"

#include <cstdio>

#include "platform/fail_fast.hpp"
#include "platform/thread_name.hpp"

namespace mirzu::platform {

namespace {

std::string_view relativeToSourceTree(std::string_view file) {
  // The closing slash keeps a sibling folder whose name merely starts with the root's name from
  // being cut.
  constexpr std::string_view sourceDir = MIRZU_SOURCE_DIR "/";
  if (file.starts_with(sourceDir)) file.remove_prefix(sourceDir.size());
  return file;
}

}  // namespace

std::string formatFaultReport(std::string_view threadName, std::string_view file,
                              std::uint_least32_t line, std::string_view message) {
  std::string report = "fault in thread '";
  report += threadName;
  report += "' at ";
  report += relativeToSourceTree(file);
  report += ':';
  report += std::to_string(line);
  report += ": ";
  report += message;
  report += '\n';
  return report;
}

void reportFault(std::string_view message, std::source_location where) {
  const std::string report =
      formatFaultReport(currentThreadName(), where.file_name(), where.line(), message);
  std::fwrite(report.data(), 1, report.size(), stderr);
  // failFast runs no exit clean-up, so text still buffered would be lost without this.
  std::fflush(stderr);
  failFast();
}

}  // namespace mirzu::platform

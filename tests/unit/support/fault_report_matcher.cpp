#include <cctype>

#include "fail_fast_exit.hpp"

namespace mirzu::testing {

namespace {

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

::testing::Matcher<const std::string&> isFaultReport(const std::string& file,
                                                     const std::string& message,
                                                     const std::string& thread) {
  return ::testing::Truly([=](const std::string& text) {
    const std::string_view start = "fault in thread '";
    std::string_view rest = text;
    if (!rest.starts_with(start)) return false;
    rest.remove_prefix(start.size());
    const auto nameEnd = rest.find("' at ");
    if (nameEnd == std::string_view::npos || nameEnd == 0) return false;
    if (!thread.empty() && rest.substr(0, nameEnd) != thread) return false;
    rest.remove_prefix(nameEnd + 5);
    if (!rest.starts_with(file + ":")) return false;
    rest.remove_prefix(file.size() + 1);
    const std::string tail = ": " + message + "\n";
    if (!rest.ends_with(tail)) return false;
    return allDigits(rest.substr(0, rest.size() - tail.size()));
  });
}

}  // namespace mirzu::testing

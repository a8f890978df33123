#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <string>

namespace mirzu::testing {

// A death-test predicate: the child ended through the platform's fail-fast service (Linux: killed
// by SIGABRT; Windows: exit status 0xC0000409), not by a normal exit.
std::function<bool(int)> endedByFailFast();

// The whole of a child's standard error is one fault report from `file` (relative to the source
// tree) with `message`, from the thread `thread` or, when that is empty, from any named thread.
// A matcher rather than a regular expression: the death tests' regular expressions are POSIX
// ones on Linux and a much smaller language on Windows.
::testing::Matcher<const std::string&> isFaultReport(const std::string& file,
                                                     const std::string& message,
                                                     const std::string& thread = "");

}  // namespace mirzu::testing

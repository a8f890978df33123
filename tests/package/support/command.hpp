#pragma once

#include <string>
#include <vector>

#include "child_process.hpp"
#include "wait.hpp"

namespace mirzu::e2e {

struct CommandOutcome {
  ExitStatus status;
  std::string output;  // standard output and error together
};

// Runs a program to its end; one still running after `limit` is killed and reported as running.
CommandOutcome runCommand(const std::vector<std::string>& argv, milliseconds limit = 60s);

}  // namespace mirzu::e2e

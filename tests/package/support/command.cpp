/*
 * Runs a program with its output going to a temporary file, read back after the child object is
 * gone and before the folder goes.
 */
#include "command.hpp"

#include "file_text.hpp"
#include "temp_dir.hpp"

namespace mirzu::e2e {

CommandOutcome runCommand(const std::vector<std::string>& argv, milliseconds limit) {
  TempDir folder;
  const auto log = folder.path() / "output";
  ExitStatus status;
  {
    ChildProcess process(SpawnRequest{.argv = argv, .outputFile = log});
    status = process.waitExit(limit);
  }
  return {status, fileText(log)};
}

}  // namespace mirzu::e2e

#pragma once

namespace mirzu::start {

// The whole run of the host: builds the shell and its Context, runs the event loop until the last
// window has closed, and gives the loop's exit code. Start-up failures end the process through
// fail-fast after a report.
int run();

}  // namespace mirzu::start

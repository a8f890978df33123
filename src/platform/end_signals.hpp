#pragma once

namespace mirzu::platform {

// The session's end notices (on Linux SIGTERM, SIGHUP and SIGINT) are noted from here on rather
// than ending the process abruptly, until the event loop puts its own handlers in place: a notice
// that comes during start-up is then acted on as soon as the loop runs. On Linux it also unblocks
// them: the launcher holds them back from its first instruction, and one that came since is noted
// here. Safe to call again.
void noteEndSignals();

// True when an end notice came since noteEndSignals and before the loop's own handlers took over.
bool endSignalNoted();

}  // namespace mirzu::platform

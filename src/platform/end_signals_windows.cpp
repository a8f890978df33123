#include "platform/end_signals.hpp"

namespace mirzu::platform {

// The session's end reaches a window program as window messages, which wait in its queue until
// the loop runs.
void noteEndSignals() {}

bool endSignalNoted() {
  return false;
}

}  // namespace mirzu::platform

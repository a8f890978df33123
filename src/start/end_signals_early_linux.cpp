// Part of the executable alone: the end notices are noted before any library's initialiser runs
// (those of the web view's libraries take tens of milliseconds and start threads), not only from
// the start routine on.
#include "platform/end_signals.hpp"

namespace {

void noteBeforeInitialisers(int, char**, char**) {
  mirzu::platform::noteEndSignals();
}

[[gnu::used,
  gnu::section(".preinit_array")]] void (*const kNoteEarly)(int, char**,
                                                            char**) = noteBeforeInitialisers;

}  // namespace

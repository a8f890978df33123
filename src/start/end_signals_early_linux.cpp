// Part of the executable alone: the end notices are noted before any library's initialiser runs
// (those of the web view's libraries take tens of milliseconds and start threads), not only from
// the start routine on. Started through the launcher (src/launcher), the notices have been blocked
// since its first instruction, through the loader's mapping of the libraries, and are let in here:
// one that came meanwhile is noted at once.
#include "platform/end_signals.hpp"

namespace {

void noteBeforeInitialisers(int, char**, char**) {
  mirzu::platform::noteEndSignals();
}

[[gnu::used,
  gnu::section(".preinit_array")]] void (*const kNoteEarly)(int, char**,
                                                            char**) = noteBeforeInitialisers;

}  // namespace

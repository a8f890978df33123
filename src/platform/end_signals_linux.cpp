#include <csignal>
#include <initializer_list>

#include "platform/end_signals.hpp"

namespace mirzu::platform {
namespace {

// A signal handler can only leave word in a flag of static storage.
volatile std::sig_atomic_t noted = 0;

void noteOne(int) {
  noted = 1;
}

}  // namespace

void noteEndSignals() {
  struct sigaction action {};
  action.sa_handler = noteOne;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigset_t ends;
  sigemptyset(&ends);
  // The disposition is the process's: a notice is noted whichever thread it reaches, threads that
  // the libraries started before the program's own code ran among them.
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    sigaction(signal, &action, nullptr);
    sigaddset(&ends, signal);
  }
  // The launcher blocked them before the program was loaded; with the handler in place they are
  // let in, and one that came meanwhile is noted now. Threads started later inherit this mask.
  sigprocmask(SIG_UNBLOCK, &ends, nullptr);
}

bool endSignalNoted() {
  return noted != 0;
}

}  // namespace mirzu::platform

#include <pthread.h>

#include <csignal>

#include "platform/fail_fast.hpp"

namespace mirzu::platform {

// SIGABRT with its default action: the process ends at once, no handler, atexit function, static
// destructor or stream flush runs, and the parent sees "killed by signal 6".
void failFast() noexcept {
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(SIGABRT, &defaultAction, nullptr);

  sigset_t abortOnly;
  sigemptyset(&abortOnly);
  sigaddset(&abortOnly, SIGABRT);
  pthread_sigmask(SIG_UNBLOCK, &abortOnly, nullptr);

  raise(SIGABRT);
  // Not reached; should a signal ever be swallowed, a trap still ends the process.
  __builtin_trap();
}

}  // namespace mirzu::platform

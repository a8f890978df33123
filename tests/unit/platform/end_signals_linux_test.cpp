// The end notices on Linux, as the launcher hands them over: blocked from before the program was
// loaded, one perhaps already pending. Putting the handler in place notes that one and lets the
// three in, and a later one is noted too rather than ending the process.
#include <gtest/gtest.h>

#include <csignal>
#include <initializer_list>

#include "platform/end_signals.hpp"

namespace mirzu::platform {
namespace {

constexpr std::initializer_list<int> kEnds = {SIGTERM, SIGHUP, SIGINT};

sigset_t endSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEnds) sigaddset(&set, signal);
  return set;
}

bool anyOf(const sigset_t& set) {
  for (const int signal : kEnds)
    if (sigismember(&set, signal) == 1) return true;
  return false;
}

TEST(EndSignals, NotesOneThatWaitedBlockedAndLetsTheThreeIn) {
  const sigset_t ends = endSignals();
  ASSERT_EQ(sigprocmask(SIG_BLOCK, &ends, nullptr), 0);
  // With its default action, and blocked: it waits, as one sent while the loader ran does.
  ASSERT_EQ(raise(SIGTERM), 0);
  sigset_t pending;
  sigpending(&pending);
  ASSERT_EQ(sigismember(&pending, SIGTERM), 1);
  ASSERT_FALSE(endSignalNoted());

  noteEndSignals();
  EXPECT_TRUE(endSignalNoted());
  sigpending(&pending);
  EXPECT_FALSE(anyOf(pending)) << "a notice still waits";
  sigset_t blocked;
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  EXPECT_FALSE(anyOf(blocked)) << "the end signals are still blocked";

  // Delivered at once now, into the handler: the process goes on.
  ASSERT_EQ(raise(SIGHUP), 0);
  EXPECT_TRUE(endSignalNoted());
}

}  // namespace
}  // namespace mirzu::platform

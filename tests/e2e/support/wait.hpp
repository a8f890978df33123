#pragma once

#include <chrono>
#include <thread>

namespace mirzu::e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using namespace std::chrono_literals;

// Polls a condition until it holds or the time is up. Deadlines are generous on purpose: the
// suites share the machine with the browser and unit suites, so only the condition decides.
template <class Condition>
bool waitUntil(Condition condition, milliseconds limit, milliseconds poll = 50ms) {
  const auto deadline = Clock::now() + limit;
  while (true) {
    if (condition()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(poll);
  }
}

// Input pacing only (a human hand is not instantaneous either); never a wait for a result.
inline void pause(milliseconds length) {
  std::this_thread::sleep_for(length);
}

}  // namespace mirzu::e2e

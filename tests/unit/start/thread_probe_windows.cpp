#include <windows.h>

#include "platform/thread_name.hpp"
#include "thread_probe.hpp"

namespace mirzu::start::testing {

std::size_t currentStackSize() {
  // The whole reservation, not what has been committed so far.
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return high - low;
}

std::string currentSystemThreadName() {
  return platform::currentThreadName();
}

}  // namespace mirzu::start::testing

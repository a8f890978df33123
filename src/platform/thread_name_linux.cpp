#include <pthread.h>

#include <array>

#include "platform/thread_name.hpp"

namespace mirzu::platform {

std::string currentThreadName() {
  // The kernel keeps at most 15 characters and the terminating zero.
  std::array<char, 16> name{};
  if (pthread_getname_np(pthread_self(), name.data(), name.size()) != 0 || name[0] == '\0') {
    return "<unnamed>";
  }
  return std::string(name.data());
}

void setCurrentThreadName(const char* name) {
  pthread_setname_np(pthread_self(), name);
}

}  // namespace mirzu::platform

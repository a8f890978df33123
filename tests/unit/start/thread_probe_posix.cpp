#include <pthread.h>

#include "thread_probe.hpp"

namespace mirzu::start::testing {

std::size_t currentStackSize() {
  std::size_t stack = 0;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  }
  return stack;
}

std::string currentSystemThreadName() {
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

}  // namespace mirzu::start::testing

/*
 * Hands control to run and returns its result as exit status.
 */
#include "start/run.hpp"

int main() {
  return mirzu::start::run();
}

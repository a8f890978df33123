#include "lib/run.hpp"

int main() {
  return mirzu::lib::run();
}

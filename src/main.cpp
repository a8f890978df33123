#include "lib/run.hpp"

int main() {
  mirzu::lib::run();
  return 0;
}

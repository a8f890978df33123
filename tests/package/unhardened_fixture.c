/* A program built without any of the hardening flags (see CMakeLists.txt): what the hardening
 * check must reject. It has a local array and calls functions that fortification would replace,
 * so each check has something to find. */
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  char copy[64];
  strcpy(copy, argc > 1 ? argv[1] : "none");
  printf("%s\n", copy);
  return (int)strlen(copy) % 2;
}

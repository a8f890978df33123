// Document addresses come from wherever the web view navigated: any text at all.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.hpp"
#include "shell/address.hpp"

using mirzu::fuzz::expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using mirzu::shell::originOf;
  const std::string_view url = mirzu::fuzz::textOf(data, size);
  const auto origin = originOf(url);
  if (!origin) return 0;

  const std::size_t separator = origin->find("://");
  expect(separator != std::string::npos && separator > 0);
  expect(origin->size() > separator + 3);
  // No path, query, fragment or credentials, and no upper-case letter.
  expect(origin->find_first_of("/?#@", separator + 3) == std::string::npos);
  for (const char c : *origin) expect(c < 'A' || c > 'Z');
  // An origin is its own origin, and a path below it does not change it.
  expect(originOf(*origin) == origin);
  expect(originOf(*origin + "/p?q#f") == origin);
  return 0;
}

// Document addresses come from wherever the web view navigated: any text at all.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.hpp"
#include "url/url.hpp"

using mirzu::fuzz::expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mirzu::url;
  const std::string_view text = mirzu::fuzz::textOf(data, size);
  const auto origin = originOf(text);
  if (!origin) return 0;

  const std::string written = originText(*origin);
  const std::size_t separator = written.find("://");
  expect(separator != std::string::npos && separator > 0);
  expect(written.size() > separator + 3);
  // No path, query, fragment or credentials, and no upper-case letter.
  expect(written.find_first_of("/?#@", separator + 3) == std::string::npos);
  for (const char c : written) expect(c < 'A' || c > 'Z');
  // An origin written out is its own origin, and a path below it does not change it.
  expect(originOf(written) == origin);
  expect(originOf(written + "/p?q#f") == origin);
  return 0;
}

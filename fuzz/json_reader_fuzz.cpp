// Request bodies and fallback-channel messages are JSON text that page script writes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.hpp"
#include "shell/json_text.hpp"

using mirzu::fuzz::expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mirzu::shell;
  const std::string_view text = mirzu::fuzz::textOf(data, size);

  if (const auto value = readJson(text)) {
    // What was read writes out as JSON that reads back as the same value.
    const auto again = readJson(jsonText(*value));
    expect(again.has_value() && *again == *value);
    if (value->is_string()) {
      expect(readJson(quoteJson(value->get_ref<const std::string&>())) == value);
    }
  }
  // Whatever the bytes, quoted they read back as a string; ASCII text as itself.
  const auto quoted = readJson(quoteJson(text));
  expect(quoted.has_value() && quoted->is_string());
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) expect(quoted->get_ref<const std::string&>() == text);
  return 0;
}

// Request bodies and fallback-channel messages are JSON text that page script writes.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.hpp"
#include "shell/json_reader.hpp"

using mirzu::fuzz::expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mirzu::shell;
  const std::string_view text = mirzu::fuzz::textOf(data, size);
  const bool isValue = isJsonValue(text);

  if (const auto object = readJsonObject(text)) {
    expect(isValue);
    for (const auto& [name, raw] : object->members) {
      expect(isJsonValue(raw));
      expect(object->find(name).has_value());
    }
  }
  if (const auto decoded = readJsonString(text)) {
    expect(isValue);
    expect(readJsonString(quoteJson(*decoded)) == decoded);
  }
  // Whatever the bytes, quoted they read back as themselves.
  expect(readJsonString(quoteJson(text)) == text);
  return 0;
}

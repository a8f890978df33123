// The icon reader walks offsets and sizes taken from the file itself.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/ico_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  if (const auto entries = mirzu::platform::parseIcoFile(file)) {
    for (const auto& entry : *entries) {
      if (!mirzu::platform::isPngStream(entry.data)) {
        (void)mirzu::platform::decodeIcoBitmap(entry.data);
      }
    }
    (void)mirzu::platform::chooseIcoEntry(*entries, 32, 32);
  }
  (void)mirzu::platform::decodeIcoBitmap(file);
  return 0;
}

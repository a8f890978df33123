// The address of a bridge request is page-written text: "ipc://localhost/<percent-encoded
// command>".
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.hpp"
#include "shell/address.hpp"
#include "shell/wire.hpp"

namespace {

using mirzu::fuzz::expect;

// Every byte outside the unreserved set as %XX, as the bridge's encodeURIComponent does at most.
std::string percentEncode(std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(c);
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mirzu::shell;
  const std::string_view text = mirzu::fuzz::textOf(data, size);

  if (const auto command = commandFromIpcUrl(text)) {
    expect(!command->empty());
    expect(text.starts_with(std::string(kIpcOrigin) + "/"));
    // The command read back from the address the bridge would write for it.
    const std::string address = std::string(kIpcOrigin) + "/" + percentEncode(*command);
    expect(commandFromIpcUrl(address) == command);
    expect(commandFromIpcUrl(address + "?q#f") == command);
  }
  if (const auto decoded = percentDecode(text)) {
    expect(decoded->size() <= text.size());
  }
  expect(percentDecode(percentEncode(text)) == text);
  return 0;
}

// The fallback channel carries page-written JSON messages; their "args", like a request body, are
// read by the same argument reader.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.hpp"
#include "shell/json_text.hpp"
#include "shell/wire.hpp"

using mirzu::fuzz::expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mirzu::shell;
  const std::string_view text = mirzu::fuzz::textOf(data, size);

  if (const auto call = parseChannelMessage(text)) {
    expect(!call->command.empty());
    expect(call->args.empty() || readJson(call->args).has_value());
    (void)readArguments(call->args);
  }
  // The same text as the body of a request on the scheme.
  if (const auto arguments = readArguments(text)) {
    if (arguments->label) {
      const auto value = readJson(text);
      expect(value.has_value() && value->is_object());
    }
  }
  return 0;
}

// Page requests are the one input a page fully controls: the command and the key come from page
// script, the document address from whatever the web view navigated to.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "permissions/check.hpp"
#include "permissions/glob.hpp"
#include "url/url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Three fields separated by NUL: key, command, document address.
  const std::size_t first = input.find('\0');
  const std::size_t second = first == std::string_view::npos ? first : input.find('\0', first + 1);
  const std::string_view key = input.substr(0, first);
  const std::string_view command = first == std::string_view::npos
                                       ? std::string_view{}
                                       : input.substr(first + 1, second - first - 1);
  const std::string_view document =
      second == std::string_view::npos ? input : input.substr(second + 1);

  (void)mirzu::url::parseUrl(document);
  (void)mirzu::permissions::globMatch(command, key);

  constexpr std::string_view kLocal[] = {"mirzu://localhost"};
  const mirzu::permissions::CheckSettings settings{"0123456789abcdefghij", kLocal,
                                                   mirzu::permissions::compiledGrantTable()};
  const auto result = mirzu::permissions::checkRequest(
      settings,
      {key.empty() ? std::nullopt : std::optional(key), command, document, "main", "main"});
  // A page that does not hold the key never gets past the first step.
  if (key != "0123456789abcdefghij" && result.verdict != mirzu::permissions::Verdict::Drop) {
    __builtin_trap();
  }
  return 0;
}

// serve-assets reads request heads from any client on the loopback: the bytes of one connection,
// split into pipelined heads and parsed the way the server does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "fuzz_input.hpp"
#include "http.hpp"

using mirzu::fuzz::expect;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mirzu::tools;
  std::string_view received = mirzu::fuzz::textOf(data, size);

  while (const auto end = headEnd(received)) {
    expect(*end >= 2 && *end <= received.size() && received[*end - 1] == '\n');
    const auto parsed = parseRequestHead(received.substr(0, *end));
    received.remove_prefix(*end);
    if (const auto* error = std::get_if<RequestError>(&parsed)) {
      expect(error->status == 400 || error->status == 505);
      (void)responseHead(plainAnswer(error->status), false);
      break;
    }
    const auto& request = std::get<RequestHead>(parsed);
    expect(!request.method.empty() && !request.target.empty());
    expect(std::all_of(request.target.begin(), request.target.end(), [](char c) {
      return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
    }));
    // A body of unknown length ends the connection; one of known length is read past.
    if (request.chunked) break;
    received.remove_prefix(std::min(request.contentLength, received.size()));
  }
  return 0;
}

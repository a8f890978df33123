#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace mirzu::assets {

// The type a body's leading bytes announce, or empty when no signature matches.
std::string_view sniffContentType(std::span<const std::uint8_t> body);

// The type of the requested path's extension (the text after its last "."), case-sensitive;
// "text/html" for anything the table does not know.
std::string_view extensionContentType(std::string_view requestedPath);

// The content type to send: the sniffed type (not for ".svg" paths, and never "text/plain"),
// otherwise the extension's.
std::string_view chooseContentType(std::span<const std::uint8_t> body,
                                   std::string_view requestedPath);

}  // namespace mirzu::assets

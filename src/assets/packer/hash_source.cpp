/*
 * Makes a quoted policy hash source in three steps: the SHA-256 digest, its Base64 text, then the
 * prefix and quotes. The text overload passes its characters on as bytes.
 */
#include "assets/packer/hash_source.hpp"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

namespace mirzu::assets::packer {

std::string hashSource(std::span<const std::uint8_t> bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digestLength = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &digestLength, EVP_sha256(), nullptr) !=
      1) {
    throw std::runtime_error("SHA-256 failed");
  }
  // Base64 gives four characters per started group of three bytes, plus a terminating zero; a
  // 32-byte digest becomes 44 characters.
  std::array<unsigned char, 4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1> base64{};
  const int base64Length =
      EVP_EncodeBlock(base64.data(), digest.data(), static_cast<int>(digestLength));
  return "'sha256-" + std::string(reinterpret_cast<const char*>(base64.data()), base64Length) + "'";
}

std::string hashSource(std::string_view text) {
  return hashSource(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace mirzu::assets::packer

#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/asset_table.hpp"

namespace mirzu::assets::testing {

std::vector<std::uint8_t> bytesOf(std::string_view text);
std::string textOf(const std::vector<std::uint8_t>& bytes);

// A small asset table built in the test: files are compressed here, and an entry may be stored
// damaged on purpose. Owns everything its AssetService points at.
// How a stored stream is spoiled.
enum class Damage { Truncated, TrailingBytes };

class FixtureTables {
 public:
  FixtureTables& file(std::string key, std::string_view content);
  FixtureTables& damagedFile(std::string key, std::string_view content,
                             Damage damage = Damage::Truncated);
  FixtureTables& rawFile(std::string key, std::vector<std::uint8_t> stored);
  FixtureTables& sharedHash(std::string source);
  FixtureTables& documentHash(std::string documentKey, std::string source);

  // Valid until the next change to the fixture.
  AssetService service();

 private:
  struct File {
    std::string key;
    std::vector<std::uint8_t> stored;
  };
  std::vector<File> files_;
  std::deque<std::string> strings_;  // stable storage for the hash sources
  std::vector<std::string_view> shared_;
  std::vector<std::pair<std::string, std::vector<std::string_view>>> documents_;
  std::vector<Asset> entries_;
  std::vector<DocumentScripts> documentTable_;
};

}  // namespace mirzu::assets::testing

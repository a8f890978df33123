/*
 * Builds small asset tables in memory and hands them out as an AssetService. The adding calls
 * return the object, so they chain, and they only collect: contents are compressed, damaged or
 * taken as given, and hash sources are kept in strings_, with views of them in shared_ and
 * documents_. service() comes last and turns what was collected into tables.
 */
#include "fixture.hpp"

#include <algorithm>

#include "assets/packer/pack.hpp"

namespace mirzu::assets::testing {

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

std::string textOf(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

FixtureTables& FixtureTables::file(std::string key, std::string_view content) {
  files_.push_back({std::move(key), packer::compress(bytesOf(content))});
  return *this;
}

FixtureTables& FixtureTables::damagedFile(std::string key, std::string_view content,
                                          Damage damage) {
  std::vector<std::uint8_t> stored = packer::compress(bytesOf(content));
  if (damage == Damage::Truncated) {
    // The decoder runs out of input before the last meta-block ends.
    stored.resize(stored.size() / 2);
  } else {
    stored.push_back(0x2A);  // a byte after the end of the stream
  }
  return rawFile(std::move(key), std::move(stored));
}

FixtureTables& FixtureTables::rawFile(std::string key, std::vector<std::uint8_t> stored) {
  files_.push_back({std::move(key), std::move(stored)});
  return *this;
}

FixtureTables& FixtureTables::sharedHash(std::string source) {
  // The list holds a view of the string inside strings_, so that element must neither move nor go
  // while the view is in use.
  shared_.push_back(strings_.emplace_back(std::move(source)));
  return *this;
}

FixtureTables& FixtureTables::documentHash(std::string documentKey, std::string source) {
  const std::string_view stored = strings_.emplace_back(std::move(source));
  auto it = std::find_if(documents_.begin(), documents_.end(),
                         [&](const auto& d) { return d.first == documentKey; });
  if (it == documents_.end()) {
    documents_.emplace_back(std::move(documentKey), std::vector<std::string_view>{stored});
  } else {
    it->second.push_back(stored);
  }
  return *this;
}

AssetService FixtureTables::service() {
  std::sort(files_.begin(), files_.end(),
            [](const File& a, const File& b) { return a.key < b.key; });
  // Cleared first, so that a second call rebuilds the tables instead of adding each entry twice.
  entries_.clear();
  for (const File& f : files_) entries_.push_back({f.key, f.stored});
  documentTable_.clear();
  for (const auto& [key, sources] : documents_) documentTable_.push_back({key, sources});
  return {AssetTable{entries_}, shared_, documentTable_};
}

}  // namespace mirzu::assets::testing

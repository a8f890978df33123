/*
 * Looks an asset up by its exact key with a binary search, which relies on the entries being
 * sorted by key.
 */
#include "assets/asset_table.hpp"

#include <algorithm>

namespace mirzu::assets {

const Asset* AssetTable::find(std::string_view key) const {
  const auto it =
      std::lower_bound(entries.begin(), entries.end(), key,
                       [](const Asset& asset, std::string_view k) { return asset.key < k; });
  if (it == entries.end() || it->key != key) return nullptr;
  return &*it;
}

}  // namespace mirzu::assets

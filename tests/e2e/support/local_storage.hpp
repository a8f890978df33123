#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include "wait.hpp"

namespace mirzu::e2e {

// Size and change time of every local-storage file in a profile's data folder: a change shows
// that a stored value has reached the disk.
using StorageFiles =
    std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>>;

StorageFiles storageFiles(const std::filesystem::path& data);

// Waits until the files have not changed for `quiet`: whatever the page stored has been written.
bool storageQuiet(const std::filesystem::path& data, milliseconds quiet);

}  // namespace mirzu::e2e

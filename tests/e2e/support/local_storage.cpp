/*
 * Tells when a page's stored values have settled on disk, by taking snapshots of file sizes and
 * times until they stay equal for long enough.
 */
#include "local_storage.hpp"

namespace mirzu::e2e {

StorageFiles storageFiles(const std::filesystem::path& data) {
  StorageFiles files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(data, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // An error on one file does not end the walk: increment overwrites `error` before the loop
    // tests it.
    const std::string path = it->path().string();
    if (!it->is_regular_file(error) || path.find("localstorage") == std::string::npos) continue;
    files[path] = {it->file_size(error), it->last_write_time(error)};
  }
  return files;
}

bool storageQuiet(const std::filesystem::path& data, milliseconds quiet) {
  StorageFiles last = storageFiles(data);
  auto since = Clock::now();
  return waitUntil(
      [&] {
        StorageFiles now = storageFiles(data);
        // A change restarts the count: with a quiet of 2 s, a write seen at 1.5 s puts success off
        // to about 3.5 s.
        if (now != last) {
          last = std::move(now);
          since = Clock::now();
        }
        return Clock::now() - since >= quiet;
      },
      30s);
}

}  // namespace mirzu::e2e

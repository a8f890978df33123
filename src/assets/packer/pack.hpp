#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace mirzu::assets::packer {

// Why the front end cannot be packed; the build stops with this message.
struct PackError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct SourceFile {
  std::string key;  // "/" + the path below the output directory, "/" between segments
  std::vector<std::uint8_t> bytes;
};

// The three tables, ready to be written out. Entries are sorted by key.
struct PackedTables {
  struct Entry {
    std::string key;
    std::vector<std::uint8_t> stored;  // one Brotli stream
    std::size_t size = 0;              // the file's own length
  };
  struct Document {
    std::string key;
    std::vector<std::string> sources;
  };
  std::vector<Entry> entries;
  std::vector<std::string> sharedScriptHashes;
  std::vector<Document> documentScriptHashes;
};

// Every regular file below `directory`, keyed by its relative path. Throws PackError when the
// directory is missing, unreadable or holds no file.
std::vector<SourceFile> readDirectory(const std::filesystem::path& directory);

// One Brotli stream, best ratio, window bits 22.
std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& bytes);

// One Brotli stream, window bits 22, holding the bytes as they are in uncompressed meta-blocks:
// it decodes at copy speed.
std::vector<std::uint8_t> storeUncompressed(const std::vector<std::uint8_t>& bytes);

// The stream to keep for a file: Brotli's own when it saves at least 1 %, else the bytes stored
// uncompressed. Already compressed files (WOFF2 fonts) gain nothing from a second compression
// but would still pay for its decoding on every request.
std::vector<std::uint8_t> storedForm(const std::vector<std::uint8_t>& bytes);

// Compresses the files and computes the hash sources: the module scripts that /index.html names
// (shared by every document) and each document's inline scripts. Throws PackError when there is
// no /index.html or when a document or style sheet names an /assets/ file that is not there.
PackedTables packFiles(std::vector<SourceFile> files);

// C++ source that defines embeddedAssets() over the tables.
std::string generateSource(const PackedTables& tables);

}  // namespace mirzu::assets::packer

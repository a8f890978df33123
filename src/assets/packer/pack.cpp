/*
 * Reads the front-end output into memory and turns it into tables of Brotli streams and script
 * hashes. readDirectory supplies keyed files; packFiles sorts them, hashes the module scripts of
 * /index.html, then checks references, hashes inline scripts and stores the bytes of each file in
 * key order. storedForm picks between real compression and a hand-written uncompressed stream, and
 * roundTrips decodes the choice before it enters the table. A missing referenced asset or a failed
 * round trip throws PackError, so no partial tables are returned.
 */
#include "assets/packer/pack.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "assets/packer/hash_source.hpp"
#include "assets/packer/html_scan.hpp"
#include "assets/resolve.hpp"

namespace mirzu::assets::packer {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PackError("cannot read " + path.string());
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) throw PackError("cannot read " + path.string());
  return bytes;
}

std::string_view textOf(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The key the server would look up for a root-relative address such as "/assets/x.js?v=1".
std::string keyOfAddress(std::string_view address) {
  // Uses the resolver's own functions so that both sides agree on keys: with an empty origin,
  // "/assets/x.js?v=1" loses its query, becomes "assets/x.js" and then the key "/assets/x.js".
  return assetKeyOf(requestedPathOf("", address));
}

bool namesAsset(std::string_view address) {
  return address.starts_with("/assets/");
}

// The pointer refers into the vector, so it holds only while the files are neither reordered nor
// added to.
const SourceFile* fileWithKey(const std::vector<SourceFile>& files, std::string_view key) {
  auto it = std::find_if(files.begin(), files.end(),
                         [&](const SourceFile& file) { return file.key == key; });
  return it == files.end() ? nullptr : &*it;
}

void requirePresent(const std::vector<SourceFile>& files, std::string_view namer,
                    std::string_view address) {
  if (fileWithKey(files, keyOfAddress(address)) == nullptr) {
    throw PackError(std::string(namer) + " names " + std::string(address) +
                    ", which is not in the output directory");
  }
}

bool roundTrips(const std::vector<std::uint8_t>& stored, const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> decoded(bytes.size());
  // Goes in as the room available and comes back as the length written: a longer result fails for
  // lack of space, a shorter one fails the size comparison.
  std::size_t decodedSize = decoded.size();
  return BrotliDecoderDecompress(stored.size(), stored.data(), &decodedSize, decoded.data()) ==
             BROTLI_DECODER_RESULT_SUCCESS &&
         decodedSize == bytes.size() && decoded == bytes;
}

}  // namespace

std::vector<SourceFile> readDirectory(const fs::path& directory) {
  std::error_code error;
  if (!fs::is_directory(directory, error)) {
    throw PackError("the front-end output directory " + directory.string() + " does not exist");
  }
  std::vector<SourceFile> files;
  fs::recursive_directory_iterator it(directory, error);
  if (error) throw PackError("cannot list " + directory.string() + ": " + error.message());
  for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (error) throw PackError("cannot list " + directory.string() + ": " + error.message());
    if (!it->is_regular_file()) continue;
    std::string key;
    // Joining the path's parts by hand gives "/" between segments whatever separator the platform
    // uses.
    for (const fs::path& part : fs::relative(it->path(), directory)) key += "/" + part.string();
    files.push_back({std::move(key), readFile(it->path())});
  }
  // A failed increment turns the iterator into the end iterator, so the loop stops before its own
  // check and the error must be tested again here.
  if (error) throw PackError("cannot list " + directory.string() + ": " + error.message());
  if (files.empty())
    throw PackError("the front-end output directory " + directory.string() + " is empty");
  return files;
}

namespace {

// Writes bits least significant first, as Brotli reads them.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used_ == 0) out_.push_back(0);
      out_.back() |= static_cast<std::uint8_t>(((value >> i) & 1u) << used_);
      used_ = (used_ + 1) % 8;
    }
  }
  // Zero bits up to the next byte boundary.
  void align() { used_ = 0; }

 private:
  std::vector<std::uint8_t>& out_;
  // Bits filled in the last byte; 0 means the next bit opens a new byte.
  int used_ = 0;
};

// The largest length one meta-block can carry.
constexpr std::size_t kMetaBlockMax = std::size_t{1} << 24;

}  // namespace

std::vector<std::uint8_t> storeUncompressed(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> out;
  // A block header needs at most 1 + 2 + 24 + 1 = 28 bits, or 32 with the window bits before the
  // first, so 4 bytes each; the 8 cover a final partial block and the closing byte.
  out.reserve(bytes.size() + 8 + 4 * (bytes.size() / kMetaBlockMax));
  BitWriter bits(out);
  // Window bits 22: a 1, then 22 - 17 in three bits.
  bits.put(1, 1);
  // The value 5 goes out as 1, 0, 1 after the leading 1, so the first four bits read 0x0B.
  bits.put(22 - 17, 3);
  for (std::size_t at = 0; at < bytes.size(); at += kMetaBlockMax) {
    const std::size_t length = std::min(kMetaBlockMax, bytes.size() - at);
    // The length is at least 1 here, and less one even a full block fits 24 bits. For 70000 bytes,
    // 69999 needs five nibbles, coded as 1.
    const std::uint32_t lengthLess1 = static_cast<std::uint32_t>(length - 1);
    // The fewest nibbles that hold MLEN - 1: 4, 5 or 6 (coded as 0, 1, 2).
    const int nibbles = lengthLess1 < (1u << 16) ? 4 : lengthLess1 < (1u << 20) ? 5 : 6;
    bits.put(0, 1);  // ISLAST
    bits.put(static_cast<std::uint32_t>(nibbles - 4), 2);
    bits.put(lengthLess1, nibbles * 4);
    bits.put(1, 1);  // ISUNCOMPRESSED
    bits.align();
    // The raw bytes bypass the writer but share its buffer. After align() the next put() opens a
    // fresh byte behind them instead of changing the last data byte.
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
               bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
  }
  // Closes the stream with an empty last block; for empty input the whole stream is the single
  // byte 0x3B.
  bits.put(1, 1);  // ISLAST
  bits.put(1, 1);  // ISLASTEMPTY
  return out;
}

std::vector<std::uint8_t> storedForm(const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> compressed = compress(bytes);
  // In whole numbers, 1000 bytes keep a compressed form of 990 but not of 991. An empty file fails
  // the test and is stored uncompressed.
  if (compressed.size() * 100 <= bytes.size() * 99) return compressed;
  return storeUncompressed(bytes);
}

PackedTables packFiles(std::vector<SourceFile> files) {
  // Must come before the index pointer is taken, since sorting moves the elements; it also gives
  // the entries their key order.
  std::sort(files.begin(), files.end(),
            [](const SourceFile& a, const SourceFile& b) { return a.key < b.key; });
  const SourceFile* index = fileWithKey(files, "/index.html");
  if (index == nullptr) throw PackError("the output directory holds no index.html");

  PackedTables tables;
  const HtmlFacts indexFacts = scanHtml(textOf(index->bytes));
  for (const std::string& address : indexFacts.moduleScripts) {
    const SourceFile* bundle = fileWithKey(files, keyOfAddress(address));
    if (bundle == nullptr) {
      throw PackError("/index.html names the module script " + address +
                      ", which is not in the output directory");
    }
    // Hashed over the file's own bytes, not the stored stream.
    tables.sharedScriptHashes.push_back(hashSource(bundle->bytes));
  }

  for (const SourceFile& file : files) {
    if (file.key.ends_with(".html")) {
      const HtmlFacts facts = scanHtml(textOf(file.bytes));
      for (const std::string& address : facts.references) {
        // Addresses that do not start with "/assets/", such as "#top" or another site's, are not
        // checked.
        if (namesAsset(address)) requirePresent(files, file.key, address);
      }
      PackedTables::Document document{file.key, {}};
      for (const std::string& script : facts.inlineScripts) {
        document.sources.push_back(hashSource(script));
      }
      // A document without inline scripts gets no row.
      if (!document.sources.empty()) tables.documentScriptHashes.push_back(std::move(document));
    } else if (file.key.ends_with(".css")) {
      for (const std::string& address : scanCssUrls(textOf(file.bytes))) {
        if (namesAsset(address)) requirePresent(files, file.key, address);
      }
    }
    std::vector<std::uint8_t> stored = storedForm(file.bytes);
    if (!roundTrips(stored, file.bytes))
      throw PackError("Brotli round trip failed for " + file.key);
    tables.entries.push_back({file.key, std::move(stored), file.bytes.size()});
  }
  return tables;
}

}  // namespace mirzu::assets::packer

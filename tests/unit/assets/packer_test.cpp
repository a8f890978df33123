/*
 * Tests the steps that turn a front end's files into stored tables: hashing scripts, finding the
 * addresses that HTML and CSS name, packing a set of files, reading a directory and choosing a
 * stored form. The packing tests share frontEnd(), a site of four files in which the document
 * names a bundle and a style sheet, and the style sheet names a font. Stored bytes are checked by
 * decoding them again, so packer and decoder are held to one format. The storage tests use noise()
 * for repeatable input that does not compress.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assets/decode.hpp"
#include "assets/packer/hash_source.hpp"
#include "assets/packer/html_scan.hpp"
#include "assets/packer/pack.hpp"
#include "fixture.hpp"

namespace mirzu::assets::packer {
namespace {

using testing::bytesOf;

TEST(HashSource, IsTheBase64OfTheSha256InQuotes) {
  // SHA-256("abc") is ba7816bf...f20015ad.
  EXPECT_EQ(hashSource(std::string_view("abc")),
            "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  // Empty input still has a full hash: 8 characters for the quote and "sha256-", 44 of base64 and
  // the closing quote make 53.
  EXPECT_EQ(hashSource(std::string_view("")).size(), 53u);
}

TEST(ScanHtml, FindsInlineScriptsExactlyAndModuleScripts) {
  // The input mixes upper and lower case and all three ways of quoting an attribute. It also holds
  // text that must not be taken for tags: a script and a link inside a comment, a split closing
  // tag inside a script, and an href inside a style block.
  const HtmlFacts facts = scanHtml(
      "<!doctype html><html><head>\n"
      "<!-- <script>commented()</script> <link href=\"/assets/gone.css\"> -->\n"
      "<script>\n  a < b && run('</scr' + 'ipt>')\n</script>"
      "<SCRIPT TYPE=Module crossorigin src='/assets/index-1.js'></SCRIPT>"
      "<script src=\"/assets/classic.js\"></script>"
      "<link rel=stylesheet crossorigin href=\"/assets/index-2.css\">"
      "<style>a[href=\"/not/a/tag\"]{}</style>"
      "</head><body><div id=root></div><script></script></body></html>");
  // Line breaks and spaces are kept, because a browser hashes the exact text between the tags. The
  // empty script counts as well.
  EXPECT_EQ(facts.inlineScripts,
            (std::vector<std::string>{"\n  a < b && run('</scr' + 'ipt>')\n", ""}));
  EXPECT_EQ(facts.moduleScripts, (std::vector<std::string>{"/assets/index-1.js"}));
  // Lists addresses in document order. The classic script appears here but not among the module
  // scripts.
  EXPECT_EQ(facts.references, (std::vector<std::string>{"/assets/index-1.js", "/assets/classic.js",
                                                        "/assets/index-2.css"}));
}

TEST(ScanCss, FindsEveryUrl) {
  // The function name matches in any case, and quotes and padding are removed. data: addresses are
  // returned too, so a caller that wants files has to filter them out.
  EXPECT_EQ(scanCssUrls("@font-face{src:url(/assets/a.woff2) format(\"woff2\")}"
                        "b{background:URL( \"/assets/b.png\" )}c{x:url('data:x')}"),
            (std::vector<std::string>{"/assets/a.woff2", "/assets/b.png", "data:x"}));
}

constexpr std::string_view kIndex =
    "<!doctype html><head><script>theme()</script>"
    "<script type=\"module\" crossorigin src=\"/assets/index-B.js\"></script>"
    "<link rel=\"stylesheet\" crossorigin href=\"/assets/index-S.css\"></head>";

// The files are out of key order on purpose of the sorting check below, and each call returns a
// new list that a test may change.
std::vector<SourceFile> frontEnd() {
  return {{"/index.html", bytesOf(kIndex)},
          {"/assets/index-S.css", bytesOf("@font-face{src:url(/assets/f.woff2)}")},
          {"/assets/index-B.js", bytesOf("console.log(1)")},
          {"/assets/f.woff2", bytesOf("wOF2")}};
}

TEST(PackFiles, BuildsSortedEntriesAndBothHashTables) {
  const PackedTables tables = packFiles(frontEnd());
  std::vector<std::string> keys;
  for (const auto& entry : tables.entries) {
    keys.push_back(entry.key);
    const auto decoded = decodeStored(entry.stored);
    ASSERT_TRUE(decoded.has_value()) << entry.key;
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"/assets/f.woff2", "/assets/index-B.js",
                                            "/assets/index-S.css", "/index.html"}));
  // The module bundle's hash goes into the shared list, while the inline script's hash belongs to
  // the one document that contains it.
  EXPECT_EQ(tables.sharedScriptHashes,
            (std::vector<std::string>{hashSource(std::string_view("console.log(1)"))}));
  ASSERT_EQ(tables.documentScriptHashes.size(), 1u);
  EXPECT_EQ(tables.documentScriptHashes[0].key, "/index.html");
  EXPECT_EQ(tables.documentScriptHashes[0].sources,
            (std::vector<std::string>{hashSource(std::string_view("theme()"))}));
}

TEST(PackFiles, RefusesAFrontEndThatNamesAMissingFile) {
  struct Case {
    const char* name;
    std::string_view dropKey;
  };
  // Removes one file at a time. The font is named by the style sheet alone, so refusing its
  // absence requires packFiles to scan the CSS as well as the document.
  for (const Case& c :
       {Case{"bundle", "/assets/index-B.js"}, Case{"style sheet", "/assets/index-S.css"},
        Case{"font named by the style sheet", "/assets/f.woff2"},
        Case{"document", "/index.html"}}) {
    SCOPED_TRACE(c.name);
    std::vector<SourceFile> files = frontEnd();
    std::erase_if(files, [&](const SourceFile& f) { return f.key == c.dropKey; });
    EXPECT_THROW(packFiles(files), PackError);
  }
}

TEST(ReadDirectory, RefusesAnEmptyOrMissingDirectory) {
  // The process id keeps test programs that run at the same time out of each other's directories.
  const auto root =
      std::filesystem::temp_directory_path() / ("mirzu-pack-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "empty" / "nested");
  // The directory does hold a subdirectory, so it counts as empty when it contains no files at any
  // depth.
  EXPECT_THROW(readDirectory(root / "empty"), PackError);
  EXPECT_THROW(readDirectory(root / "absent"), PackError);

  std::filesystem::create_directories(root / "full" / "assets");
  // The temporary stream is closed at the end of the statement, so the content is on disk before
  // the directory is read.
  std::ofstream(root / "full" / "index.html") << "doc";
  std::ofstream(root / "full" / "assets" / "a.js") << "js";
  std::vector<std::string> keys;
  for (const SourceFile& file : readDirectory(root / "full")) keys.push_back(file.key);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<std::string>{"/assets/a.js", "/index.html"}));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace mirzu::assets::packer

namespace mirzu::assets::packer {
namespace {

// Bytes no compressor can shrink, the same on every run.
std::vector<std::uint8_t> noise(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (auto& byte : bytes) {
    // The product wraps modulo 2^64 as intended. In a generator of this kind the low bits repeat
    // soonest, the lowest byte after at most 256 steps, so the top byte is used.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    byte = static_cast<std::uint8_t>(state >> 56);
  }
  return bytes;
}

TEST(StoreUncompressed, DecodesToTheSameBytesAtEveryMetaBlockLengthCoding) {
  // Around the 4-, 5- and 6-nibble lengths and the largest meta-block.
  const std::size_t sizes[] = {
      0, 1, 65536, 65537, 1u << 20, (1u << 20) + 1, 1u << 24, (1u << 24) + 5};
  for (const std::size_t size : sizes) {
    const auto bytes = noise(size);
    const auto stored = storeUncompressed(bytes);
    const auto decoded = decodeStored(stored, size);
    ASSERT_TRUE(decoded.has_value()) << size;
    EXPECT_TRUE(*decoded == bytes) << size;
    // Rounds up to whole blocks of 2^24 bytes: size 0 gives 0, 2^24 gives 1 and 2^24 + 5 gives 2.
    // The limit below allows 4 bytes per block plus 2 for the whole stream, so the last size may
    // grow by 10.
    const std::size_t blocks = (size + (1u << 24) - 1) >> 24;
    EXPECT_LE(stored.size(), size + 1 + 4 * blocks + 1) << size;
  }
}

TEST(StoredForm, KeepsBrotliOnlyWhereItPays) {
  const auto incompressible = noise(20000);
  const auto stored = storedForm(incompressible);
  // Brotli gains nothing on noise, so the result must equal the uncompressed form byte for byte.
  EXPECT_EQ(stored, storeUncompressed(incompressible));

  const std::string text(20000, 'a');
  const std::vector<std::uint8_t> compressible(text.begin(), text.end());
  const auto small = storedForm(compressible);
  // The uncompressed form would take more than 20000 bytes, so a size under 100 shows that the
  // compressed one was chosen.
  EXPECT_LT(small.size(), 100u);
  EXPECT_EQ(decodeStored(small), compressible);
}

}  // namespace
}  // namespace mirzu::assets::packer

/*
 * Follows a request address down to the stored bytes. The early tests pin the separate steps:
 * requestedPathOf cuts and decodes the address, and assetKeyOf turns a path into a table key. The
 * resolveAsset tests then run the whole chain over fixture tables with intact, damaged and raw
 * entries, and one test calls decodeStored directly. A damaged entry is passed over like a missing
 * one, so a lookup fails outright just when the document cannot be decoded either.
 */
#include "assets/resolve.hpp"

#include <gtest/gtest.h>

#include "assets/decode.hpp"
#include "assets/packer/pack.hpp"
#include "fixture.hpp"

namespace mirzu::assets {
namespace {

using testing::Damage;
using testing::FixtureTables;
using testing::textOf;

constexpr std::string_view kOrigin = "mirzu://localhost";

struct PathCase {
  std::string_view url;
  std::string_view requestedPath;
};

const PathCase kPathCases[] = {
    // The bare origin, its root and the document itself.
    {"mirzu://localhost", "index.html"},
    {"mirzu://localhost/", "index.html"},
    {"mirzu://localhost/index.html", "index.html"},
    {"mirzu://localhost/index.html?x=1#top", "index.html"},
    {"mirzu://localhost?x=1", "index.html"},
    {"mirzu://localhost#/assets/a.js", "index.html"},
    // Query and fragment are cut at the first of either.
    {"mirzu://localhost/a.js#b?c", "a.js"},
    {"mirzu://localhost/a.js?b#c", "a.js"},
    // Only one trailing "/" is dropped, before decoding.
    {"mirzu://localhost/assets/a.js/", "assets/a.js"},
    {"mirzu://localhost/assets//", "assets/"},
    {"mirzu://localhost/assets%2F", "assets/"},
    // Only one leading "/" is dropped, after decoding.
    {"mirzu://localhost//index.html", "/index.html"},
    {"mirzu://localhost/%2Findex.html", "/index.html"},
    // Percent-decoding, with U+FFFD for bytes that are not UTF-8 and stray "%" kept.
    {"mirzu://localhost/assets/index%2DX.js", "assets/index-X.js"},
    {"mirzu://localhost/caf%C3%A9", "caf\xC3\xA9"},
    {"mirzu://localhost/bad%FF%C3", "bad\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"mirzu://localhost/100%", "100%"},
    {"mirzu://localhost/%zz%4", "%zz%4"},
    // Addresses that are not below the origin give the document's path.
    {"https://example.com/assets/a.js", "index.html"},
    {"mirzu://localhostile/a.js", "index.html"},
    {"/assets/a.js", "index.html"},
    {"", "index.html"},
};

TEST(RequestedPath, FollowsTheAddressRules) {
  for (const PathCase& c : kPathCases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(requestedPathOf(kOrigin, c.url), c.requestedPath);
  }
}

// The origin's own trailing "/" must not stop the match or remain in the path.
TEST(RequestedPath, AcceptsAnOriginWrittenWithATrailingSlash) {
  EXPECT_EQ(requestedPathOf("http://127.0.0.1:1430/", "http://127.0.0.1:1430/a.js"), "a.js");
}

// A key starts with one "/" and joins its segments with single ones. Backslashes separate like
// slashes, and empty and "." segments vanish: "\assets\\a.js\" splits into "", "assets", "",
// "a.js", "" and gives "/assets/a.js". ".." is kept as an ordinary name, so a key never moves up a
// level, and a path with no segments left gives "/".
TEST(AssetKey, NormalisesSegmentsWithoutClimbing) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"index.html", "/index.html"},
      {"assets/a.js", "/assets/a.js"},
      {"assets\\a.js", "/assets/a.js"},
      {"\\assets\\\\a.js\\", "/assets/a.js"},
      {"./assets/./a.js", "/assets/a.js"},
      {"assets//a.js", "/assets/a.js"},
      {"../index.html", "/../index.html"},
      {"assets/../index.html", "/assets/../index.html"},
      {"...", "/..."},
      {"", "/"},
      {".", "/"},
  };
  for (const auto& [path, key] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(assetKeyOf(path), key);
  }
}

struct ChainCase {
  const char* name;
  std::string_view url;
  std::string_view key;  // the key that answers
};

// The order is the exact key, the key plus ".html", the key plus "/index.html", and last
// "/index.html" itself. For "/docs" the exact key is missing, so "/docs.html" wins although
// "/docs/index.html" exists too. "/broken.js" exists but does not decode, so the search goes on to
// "/broken.js.html". "/tail.js" has no such neighbours and ends at the document.
TEST(ResolveAsset, TriesTheFourCandidatesInOrder) {
  FixtureTables tables;
  tables.file("/index.html", "<!doctype html>root")
      .file("/assets/a.js", "let a;")
      .file("/docs.html", "docs as .html")
      .file("/docs/index.html", "docs as folder")
      .file("/guide/index.html", "guide as folder")
      .damagedFile("/broken.js", "damaged body")
      .damagedFile("/tail.js", "stray bytes", Damage::TrailingBytes)
      .file("/broken.js.html", "after broken")
      .damagedFile("/spoilt.html", "spoilt")
      .file("/spoilt/index.html", "spoilt folder");
  const AssetService service = tables.service();

  const ChainCase cases[] = {
      {"exact key", "mirzu://localhost/assets/a.js", "/assets/a.js"},
      {"backslash separators", "mirzu://localhost/assets\\a.js", "/assets/a.js"},
      {"dot segments", "mirzu://localhost/./assets/./a.js", "/assets/a.js"},
      {".html form comes before the folder form", "mirzu://localhost/docs", "/docs.html"},
      {"folder form", "mirzu://localhost/guide", "/guide/index.html"},
      {"folder form with trailing slash", "mirzu://localhost/guide/", "/guide/index.html"},
      {"nothing matches: the document", "mirzu://localhost/nope/x.png", "/index.html"},
      {"dot-dot never climbs out", "mirzu://localhost/assets/../index.html", "/index.html"},
      {"exact match is case-sensitive", "mirzu://localhost/ASSETS/A.JS", "/index.html"},
      {"damaged entry counts as absent", "mirzu://localhost/broken.js", "/broken.js.html"},
      {"stream with stray bytes counts as absent", "mirzu://localhost/tail.js", "/index.html"},
      {"damaged .html form falls to the folder form", "mirzu://localhost/spoilt",
       "/spoilt/index.html"},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ResolvedAsset resolved = resolveAsset(service.table, kOrigin, c.url);
    ASSERT_TRUE(resolved.found());
    // For the dot-dot row this check alone proves little, since climbing would lead to the same
    // "/index.html". The requestedPath check after the loop tells the two apart.
    EXPECT_EQ(resolved.key, c.key);
  }

  // "dot-dot" stays a segment: the key holds it, and nothing under that name exists.
  EXPECT_EQ(
      resolveAsset(service.table, kOrigin, "mirzu://localhost/assets/../index.html").requestedPath,
      "assets/../index.html");
  // The bytes must come from the entry that won, not just the key.
  EXPECT_EQ(textOf(resolveAsset(service.table, kOrigin, "mirzu://localhost/docs").bytes),
            "docs as .html");
}

TEST(ResolveAsset, DecodesLargeFilesInFull) {
  // Far larger than its stored stream, so the buffer must grow several times.
  const std::string big(1 << 20, 'x');
  FixtureTables tables;
  tables.file("/index.html", "doc").file("/big.txt", big);
  // The temporary AssetService is gone after this statement, while the result is read below. The
  // tables it came from are still alive.
  const ResolvedAsset resolved =
      resolveAsset(tables.service().table, kOrigin, "mirzu://localhost/big.txt");
  // Stops here if the lookup fell back to the document, as comparing bodies would then say nothing
  // about decoding the large file.
  ASSERT_EQ(resolved.key, "/big.txt");
  EXPECT_EQ(textOf(resolved.bytes), big);
}

// The hint may be too small, exact or too large without changing the result. The last value, 2 to
// the power 62, is more memory than can be allocated, so a decoder that reserved the hint as given
// would fail. The shift needs a 64-bit size_t.
TEST(DecodeStored, TreatsTheSizeHintAsAGuessOnly) {
  const std::string text(200'000, 'y');
  const std::vector<std::uint8_t> stored = packer::compress(testing::bytesOf(text));
  for (std::size_t hint : {std::size_t{0}, std::size_t{1}, text.size() - 1, text.size(),
                           text.size() * 3, std::size_t{1} << 62}) {
    SCOPED_TRACE(hint);
    const auto decoded = decodeStored(stored, hint);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->size(), text.size());
  }
}

// The document is the last candidate, so when it is damaged a missing path has nothing left to
// fall back on, and the intact "/assets/a.js" is not used in its place. requestedPath is filled in
// all the same, so a caller can name what was asked for.
TEST(ResolveAsset, FailsWhenEvenTheDocumentIsDamaged) {
  FixtureTables tables;
  tables.damagedFile("/index.html", "<!doctype html>").file("/assets/a.js", "let a;");
  const ResolvedAsset resolved =
      resolveAsset(tables.service().table, kOrigin, "mirzu://localhost/missing");
  EXPECT_FALSE(resolved.found());
  EXPECT_EQ(resolved.requestedPath, "missing");
  EXPECT_TRUE(resolved.bytes.empty());
}

TEST(ResolveAsset, RejectsStreamsThatAreNotBrotli) {
  FixtureTables tables;
  // The document is stored as an empty stream, which is not a complete Brotli stream either. Were
  // it taken for an empty file, the fallback from "/junk" would succeed and found() would be true.
  tables.rawFile("/index.html", {}).rawFile("/junk", {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x12});
  const AssetService service = tables.service();
  EXPECT_FALSE(resolveAsset(service.table, kOrigin, "mirzu://localhost/junk").found());
}

}  // namespace
}  // namespace mirzu::assets

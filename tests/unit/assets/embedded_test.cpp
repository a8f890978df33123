// Checks the table packed from the real front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "assets/packer/hash_source.hpp"
#include "assets/packer/html_scan.hpp"
#include "assets/serve.hpp"
#include "fixture.hpp"

namespace mirzu::assets {
namespace {

using testing::textOf;

constexpr std::string_view kOrigin = "mirzu://localhost";
// Names no script-src, so a script-src found in an answer was added while serving.
constexpr std::string_view kPolicy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
    "img-src 'self' data:; connect-src ipc: ipc://localhost";

// Takes the first header whose name matches exactly, case included. A missing header and an empty
// one both come back as an empty string, which the policy check on non-HTML entries relies on.
std::string headerOf(const HttpResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return value;
  }
  return {};
}

// Directive name to its sources, in the order written.
std::map<std::string, std::vector<std::string>> directivesOf(const std::string& header) {
  std::map<std::string, std::vector<std::string>> directives;
  std::stringstream pieces(header);
  std::string piece;
  // The second piece of "default-src 'self'; style-src 'self'" starts with a space, but reading
  // words with >> skips it, so spacing does not affect a comparison of two policies.
  while (std::getline(pieces, piece, ';')) {
    std::stringstream words(piece);
    std::string name, word;
    words >> name;
    // Creates the entry even when no sources follow. A directive written twice would add to the
    // same list.
    auto& sources = directives[name];
    while (words >> word) sources.push_back(word);
  }
  return directives;
}

// Anything unlisted is expected to be text/html, so a new kind of file in the front end's output,
// such as a PNG image, needs its own line here.
std::string_view expectedType(std::string_view key) {
  if (key.ends_with(".js")) return "text/javascript";
  if (key.ends_with(".css")) return "text/css";
  if (key.ends_with(".woff2")) return "application/font-woff";
  return "text/html";
}

TEST(EmbeddedTable, HoldsExactlyTheFilesOfTheOutputDirectory) {
  const std::filesystem::path dist = MIRZU_DIST_DIR;
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dist)) {
    if (entry.is_regular_file()) {
      // Builds the path in the form of a table key: relative to the output directory, with forward
      // slashes and a leading one, such as "/assets/a.js".
      files.push_back("/" + std::filesystem::relative(entry.path(), dist).generic_string());
    }
  }
  // Directory iteration has no fixed order, so the files are sorted. The keys are left as they
  // come, which makes the comparison check the table's order as well as its contents.
  std::sort(files.begin(), files.end());
  std::vector<std::string> keys;
  for (const Asset& asset : embeddedAssets().table.entries) keys.emplace_back(asset.key);
  EXPECT_EQ(keys, files);  // the table is sorted by key
}

TEST(EmbeddedTable, EveryEntryIsServedAsItsOwnFile) {
  const AssetService service = embeddedAssets();
  for (const Asset& asset : service.table.entries) {
    SCOPED_TRACE(asset.key);
    const HttpResponse response =
        serveAsset(service, {kOrigin, kPolicy}, std::string(kOrigin) + std::string(asset.key));
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(headerOf(response, "Content-Type"), expectedType(asset.key));
    // Both sides are booleans: the policy must be present on .html entries and absent on the
    // others.
    EXPECT_EQ(headerOf(response, "Content-Security-Policy").empty(), !asset.key.ends_with(".html"));
  }
}

TEST(EmbeddedTable, ThePolicyHashesMatchTheServedScripts) {
  const AssetService service = embeddedAssets();
  const HttpResponse document = serveAsset(service, {kOrigin, kPolicy}, "mirzu://localhost/");
  ASSERT_EQ(document.status, 200);
  const packer::HtmlFacts facts = packer::scanHtml(textOf(document.body));
  // Exactly one of each is required, because front() is read below and the expected script-src has
  // room for one bundle hash and one inline hash.
  ASSERT_EQ(facts.moduleScripts.size(), 1u);
  ASSERT_EQ(facts.inlineScripts.size(), 1u);

  const HttpResponse bundle =
      serveAsset(service, {kOrigin, kPolicy}, std::string(kOrigin) + facts.moduleScripts.front());
  ASSERT_EQ(headerOf(bundle, "Content-Type"), "text/javascript");

  auto directives = directivesOf(headerOf(document, "Content-Security-Policy"));
  // The order of sources counts: 'self', the bundle's hash, then the inline script's. The bundle
  // is hashed from the body as served, so the hash stored in the table must describe the decoded
  // bytes, not the compressed ones.
  EXPECT_EQ(directives["script-src"],
            (std::vector<std::string>{"'self'", packer::hashSource(bundle.body),
                                      packer::hashSource(facts.inlineScripts.front())}));
  // Everything else is the configured policy, untouched.
  directives.erase("script-src");
  EXPECT_EQ(directives, directivesOf(std::string(kPolicy)));
}

TEST(EmbeddedTable, EveryAssetTheFrontEndNamesIsInTheTable) {
  const AssetService service = embeddedAssets();
  for (const Asset& asset : service.table.entries) {
    if (!asset.key.ends_with(".html") && !asset.key.ends_with(".css")) continue;
    const HttpResponse response =
        serveAsset(service, {kOrigin, kPolicy}, std::string(kOrigin) + std::string(asset.key));
    const std::string text = textOf(response.body);
    std::vector<std::string> named = asset.key.ends_with(".html")
                                         ? packer::scanHtml(text).references
                                         : packer::scanCssUrls(text);
    for (const std::string& address : named) {
      // Skips addresses such as data: URLs, which have no entry in the table.
      if (!address.starts_with("/assets/")) continue;
      SCOPED_TRACE(address);
      EXPECT_NE(service.table.find(address), nullptr);
    }
  }
}

}  // namespace
}  // namespace mirzu::assets

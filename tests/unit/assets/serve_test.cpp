/*
 * Checks the complete answer of serveAsset: status, headers and body. The fixture fills one set of
 * tables for each test and sends requests through get(), which supplies the origin and, unless
 * told otherwise, the policy. Headers are compared as a list of pairs, so their order counts as
 * well as their content. The failure test builds its own tables because it needs a document that
 * cannot be decoded.
 */
#include "assets/serve.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace mirzu::assets {
namespace {

using testing::FixtureTables;
using testing::textOf;

using Headers = std::vector<std::pair<std::string, std::string>>;

constexpr std::string_view kOrigin = "mirzu://localhost";
constexpr std::string_view kPolicy = "default-src 'self'; style-src 'self' 'unsafe-inline'";
constexpr std::string_view kDocument =
    "<!doctype html><html><head><script>boot()</script></head><body></body></html>";
constexpr std::string_view kBundle = "(()=>{console.log('bundle')})();";
// The configured directives come first, then script-src with 'self', the shared hash 'b' and the
// document's own hash 'i', in that order.
constexpr std::string_view kExpectedPolicy =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' 'b' 'i'";

class Serve : public ::testing::Test {
 protected:
  Serve() {
    // The font strings contain zero bytes, so their length is given: 4 for "wOF2", 4 version bytes
    // and 4 for "body" make 12. Without it the string would end at the first zero. The literal is
    // split before "body" because "b" is a hex digit and would be read as part of the escape
    // "\x00".
    tables_.file("/index.html", kDocument)
        .file("/assets/index-AbC-1.js", kBundle)
        .file("/assets/index-Zz.css", "@font-face{font-family:x}")
        .file("/assets/font.woff2", std::string("wOF2\x00\x01\x00\x00"
                                                "body",
                                                12))
        .file("/assets/odd.woff2", std::string("wOF2\x00\x02\x00\x00"
                                               "body",
                                               12))
        .file("/latin1.html", "<p>caf\xE9</p>")
        .sharedHash("'b'")
        .documentHash("/index.html", "'i'");
    // Taken once the files and hashes are registered, so the service is built from the full
    // tables.
    service_ = tables_.service();
  }

  // Leaving out the policy means kPolicy, while std::nullopt stands for no configured policy.
  HttpResponse get(std::string_view url, std::optional<std::string_view> policy = kPolicy) {
    return serveAsset(service_, {kOrigin, policy}, url);
  }

  // Declared before service_, so it is destroyed after it.
  FixtureTables tables_;
  AssetService service_;
};

// The order a served document uses: origin, type, then policy. A change of order in serveAsset
// fails the comparison.
Headers documentHeaders(std::string_view policy) {
  return {{"Access-Control-Allow-Origin", "mirzu://localhost"},
          {"Content-Type", "text/html"},
          {"Content-Security-Policy", std::string(policy)}};
}

Headers plainHeaders(std::string_view type) {
  return {{"Access-Control-Allow-Origin", "mirzu://localhost"},
          {"Content-Type", std::string(type)}};
}

// "/index" reaches the document through its ".html" form, and "/no/such/file.png" through the
// fallback. The fallback still answers 200 with type text/html, whatever extension was asked for.
TEST_F(Serve, AnswersEveryFormOfTheDocumentAddressWithTheDocument) {
  for (std::string_view url : {"mirzu://localhost", "mirzu://localhost/",
                               "mirzu://localhost/index.html", "mirzu://localhost/index.html?a=b#c",
                               "mirzu://localhost/index", "mirzu://localhost/no/such/file.png"}) {
    SCOPED_TRACE(url);
    const HttpResponse response = get(url);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers, documentHeaders(kExpectedPolicy));
    EXPECT_EQ(textOf(response.body), kDocument);
  }
}

// The spellings differ by a trailing slash, an encoded "-", a backslash or a query, and lead to
// one entry. The script gets no Content-Security-Policy header although one is configured.
TEST_F(Serve, AnswersTheBundleWithoutAPolicy) {
  for (std::string_view url :
       {"mirzu://localhost/assets/index-AbC-1.js", "mirzu://localhost/assets/index-AbC-1.js/",
        "mirzu://localhost/assets/index%2DAbC-1.js", "mirzu://localhost/assets\\index-AbC-1.js",
        "mirzu://localhost/assets/index-AbC-1.js?v=2"}) {
    SCOPED_TRACE(url);
    const HttpResponse response = get(url);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.headers, plainHeaders("text/javascript"));
    EXPECT_EQ(textOf(response.body), kBundle);
  }
}

// Recognised content decides first, then the extension of the requested path, and text/html is
// what remains. The stylesheet is typed by its extension and font.woff2 by its first bytes.
// odd.woff2 ends up as text/html yet carries no policy, so that type alone does not bring the
// policy header.
TEST_F(Serve, TypesFollowTheRequestedPathNotTheServedKey) {
  EXPECT_EQ(get("mirzu://localhost/assets/index-Zz.css").headers, plainHeaders("text/css"));
  EXPECT_EQ(get("mirzu://localhost/assets/font.woff2").headers,
            plainHeaders("application/font-woff"));
  // A version the sniffer does not know, and no "woff2" row in the extension table.
  EXPECT_EQ(get("mirzu://localhost/assets/odd.woff2").headers, plainHeaders("text/html"));
  // The fallback document requested as a ".css" path: sniffed as HTML all the same.
  EXPECT_EQ(get("mirzu://localhost/missing.css").headers, documentHeaders(kExpectedPolicy));
}

// The lone byte E9 becomes the three bytes EF BF BD, so the body sent is two bytes longer than the
// stored file.
TEST_F(Serve, RepairsADocumentThatIsNotUtf8) {
  const HttpResponse response = get("mirzu://localhost/latin1.html");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(textOf(response.body), "<p>caf\xEF\xBF\xBD</p>");
  // A document without its own hash list still gets the shared sources.
  EXPECT_EQ(response.headers,
            documentHeaders("default-src 'self'; style-src 'self' 'unsafe-inline'; "
                            "script-src 'self' 'b'"));
}

// The tables still hold hashes for this document, but without a configured policy they produce no
// header at all.
TEST_F(Serve, SendsNoPolicyWhenNoneIsConfigured) {
  const HttpResponse response = get("mirzu://localhost/", std::nullopt);
  EXPECT_EQ(response.headers, plainHeaders("text/html"));
}

// The same tables answer under another origin: it is stripped from the address to find the bundle
// and returned in Access-Control-Allow-Origin, which comes first in a successful answer.
TEST_F(Serve, UsesTheOriginItIsGiven) {
  const HttpResponse response = serveAsset(service_, {"http://127.0.0.1:1430", kPolicy},
                                           "http://127.0.0.1:1430/assets/index-AbC-1.js");
  EXPECT_EQ(textOf(response.body), kBundle);
  EXPECT_EQ(response.headers.front(), (std::pair<std::string, std::string>{
                                          "Access-Control-Allow-Origin", "http://127.0.0.1:1430"}));
}

// When no candidate decodes, the answer is status 500 with a plain text body. That body names the
// decoded path, so "x%20y" appears as "x y". The header order differs from a successful answer:
// the type comes first here.
TEST(ServeFailure, AnswersNotFoundWhenTheDocumentIsDamaged) {
  FixtureTables tables;
  tables.damagedFile("/index.html", kDocument).file("/assets/a.js", kBundle);
  const AssetService service = tables.service();
  const HttpResponse response = serveAsset(service, {kOrigin, kPolicy}, "mirzu://localhost/x%20y");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.headers, (Headers{{"Content-Type", "text/plain"},
                                       {"Access-Control-Allow-Origin", "mirzu://localhost"}}));
  EXPECT_EQ(textOf(response.body), "asset not found: x y");
  // The bundle itself still works.
  EXPECT_EQ(serveAsset(service, {kOrigin, kPolicy}, "mirzu://localhost/assets/a.js").status, 200);
}

}  // namespace
}  // namespace mirzu::assets

/*
 * Runs one table of bodies and requested paths through chooseContentType and compares each answer
 * with a fixed media type. The rows pin the order of decision: a recognised signature or HTML
 * opening in the body comes first, then the extension after the last dot, and text/html is what
 * remains. A path ending in .svg is the exception, answered from its name even when the body looks
 * like HTML. Both tests walk the same table, so a new row is checked for its type and for its
 * form.
 */
#include "assets/content_type.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fixture.hpp"

namespace mirzu::assets {
namespace {

using testing::bytesOf;

using namespace std::string_literals;

struct TypeCase {
  const char* name;
  // Held as a std::string so that a body may contain zero bytes. Rows with such bytes need the s
  // suffix, because a plain literal would be cut at its first zero when converted.
  std::string body;
  std::string_view requestedPath;
  std::string_view type;
};

// Starts with the tag wOF2 and the bytes 00 01 00 00. Two rows below show that the tag alone is
// not enough: one has 02 as its sixth byte, the other ends after six bytes, and both are then
// typed by their path.
const std::string kWoff2 = "wOF2\x00\x01\x00\x00\x00\x00\x12\x34rest"s;

const TypeCase kTypeCases[] = {
    // Fonts by their signature, whatever the name says.
    {"woff2", kWoff2, "assets/a.woff2", "application/font-woff"},
    {"woff", "wOFF\x00\x01\x00\x00...."s, "assets/a.woff", "application/font-woff"},
    {"woff2 under another name", kWoff2, "assets/a.js", "application/font-woff"},
    {"woff2 with another version is not sniffed", "wOF2\x00\x02\x00\x00...."s, "assets/a.woff2",
     "text/html"},
    {"woff2 cut short is not sniffed", "wOF2\x00\x01"s, "x.css", "text/css"},
    // HTML openings.
    {"doctype", "<!doctype html>\n<html>", "index.html", "text/html"},
    {"doctype under a text name", "<!DOCTYPE HTML>", "notes.txt", "text/html"},
    {"leading white space", " \t\r\n\f<html lang=en>", "a.css", "text/html"},
    {"mixed case tag", "<HeAd>", "a.js", "text/html"},
    {"comment", "<!-- note -->", "a.json", "text/html"},
    {"one-letter tag", "<b>bold</b>", "a.csv", "text/html"},
    {"tag must end with space or >", "<bogus>", "a.css", "text/css"},
    {"prefix of a longer tag is not enough", "<body", "a.css", "text/css"},
    {"<br/> does not count", "<br/>", "a.js", "text/javascript"},
    // The extension table, case-sensitive, last "." only.
    {"bundle text", "(()=>{const a=1})();", "assets/index-X.js", "text/javascript"},
    {"module", "export {}", "a.mjs", "text/javascript"},
    {"style sheet", "@font-face{font-family:x}:root{--a:1}", "assets/index-Y.css", "text/css"},
    {"less", "a{}", "a.less", "text/css"},
    {"sass", "a{}", "a.sass", "text/css"},
    {"styl", "a{}", "a.styl", "text/css"},
    {"csv", "a,b", "t.csv", "text/csv"},
    {"json", "{}", "m.json", "application/json"},
    {"jsonld", "{}", "m.jsonld", "application/ld+json"},
    {"bin", "\x01\x02"s, "blob.bin", "application/octet-stream"},
    {"ico by name", "not an icon", "favicon.ico", "image/vnd.microsoft.icon"},
    {"mp4 by name", "....", "v.mp4", "video/mp4"},
    {"rtf by name", "text", "d.rtf", "application/rtf"},
    {"txt", "hello", "r.txt", "text/plain"},
    {"html by name", "hello", "page.html", "text/html"},
    {"upper-case extension is unknown", "a{}", "A.CSS", "text/html"},
    {"unknown extension", "x", "a.woff2", "text/html"},
    {"no dot", "x", "LICENSE", "text/html"},
    {"empty extension", "x", "file.", "text/html"},
    {"dot in a folder name", "x", "v1.2/readme", "text/html"},
    {"extension of the last dot", "x", "a.css.js", "text/javascript"},
    // .svg is never sniffed.
    {"svg that looks like html", "<html>", "i.svg", "image/svg+xml"},
    {"svg with xml prolog", "<?xml version=\"1.0\"?><svg/>", "i.svg", "image/svg+xml"},
    // Other signatures of the catalogue.
    {"png", "\x89PNG\r\n\x1A\n...."s, "a.js", "image/png"},
    {"jpeg", "\xFF\xD8\xFF\xE0"s, "a", "image/jpeg"},
    {"gif", "GIF89a..", "a", "image/gif"},
    {"webp", "RIFF\x10\x00\x00\x00WEBPVP8 "s, "a", "image/webp"},
    {"wav", "RIFF\x10\x00\x00\x00WAVEfmt "s, "a", "audio/wav"},
    {"pdf", "%PDF-1.7", "a.txt", "application/pdf"},
    {"gzip", "\x1F\x8B\x08\x00"s, "a.css", "application/gzip"},
    {"zip", "PK\x03\x04\x14\x00"s, "a", "application/zip"},
    {"elf",
     "\x7F"
     "ELF\x02\x01"s,
     "a", "application/x-executable"},
    {"wasm", "\0asm\x01\0\0\0"s, "a", "application/wasm"},
    {"ttf", "\x00\x01\x00\x00\x00\x10"s, "a", "application/font-sfnt"},
    {"mp4 by signature",
     "\0\0\0\x18"
     "ftypisom...."s,
     "a", "video/mp4"},
    {"xml", "<?xml version=\"1.0\"?>", "a.txt", "text/xml"},
    {"shell script", "#!/bin/sh\n", "a.txt", "text/x-shellscript"},
    {"empty body", "", "a.css", "text/css"},
};

TEST(ContentType, SniffsFirstThenFollowsTheExtension) {
  for (const TypeCase& c : kTypeCases) {
    // EXPECT_EQ lets the loop go on after a mismatch, so the row's name is what tells several
    // failures apart.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chooseContentType(bytesOf(c.body), c.requestedPath), c.type);
  }
}

TEST(ContentType, CarriesNoParameters) {
  for (const TypeCase& c : kTypeCases) {
    // A semicolon starts the parameters of a media type, as in "text/html; charset=utf-8", so
    // finding none shows that the bare type was returned.
    EXPECT_EQ(chooseContentType(bytesOf(c.body), c.requestedPath).find(';'),
              std::string_view::npos);
  }
}

}  // namespace
}  // namespace mirzu::assets

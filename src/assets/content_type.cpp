/*
 * Decides an asset's content type from its leading bytes first and from the extension of its path
 * second. Sniffing walks the signature catalogue, then the ISO media brands, the RIFF forms and
 * the HTML openings, and the first hit wins. Between these steps an empty view means "not
 * recognised"; chooseContentType then turns to the extension table, which has a default, so its
 * answer is never empty. The returned views point at string literals and stay valid after the body
 * is gone.
 */
#include "assets/content_type.hpp"

#include <array>
#include <utility>

namespace mirzu::assets {
namespace {

using Bytes = std::span<const std::uint8_t>;

bool hasAt(Bytes body, std::size_t offset, std::string_view expected) {
  // A body too short to hold the pattern is a plain mismatch, so callers may probe offsets as deep
  // as 257 without checking the size first.
  if (body.size() < offset + expected.size()) return false;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (body[offset + i] != static_cast<std::uint8_t>(expected[i])) return false;
  }
  return true;
}

bool startsWith(Bytes body, std::string_view expected) {
  return hasAt(body, 0, expected);
}

using namespace std::string_view_literals;

// An ISO base media file ("....ftyp" + brand): the brand decides between video, audio and images.
std::string_view isoMediaType(Bytes body) {
  // The first four bytes are the box size, which differs from file to file, so matching starts at
  // byte 4.
  if (!hasAt(body, 4, "ftyp")) return {};
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> brands = {{
      {"avif", "image/avif"},
      {"avis", "image/avif"},
      {"heic", "image/heic"},
      {"heix", "image/heic"},
      {"mif1", "image/heif"},
      {"msf1", "image/heif"},
      {"M4A ", "audio/mp4"},
      {"M4B ", "audio/mp4"},
      {"qt  ", "video/quicktime"},
      {"3gp4", "video/3gpp"},
      {"3gp5", "video/3gpp"},
      {"isom", "video/mp4"},
      {"iso2", "video/mp4"},
      {"mp41", "video/mp4"},
      {"mp42", "video/mp4"},
      {"avc1", "video/mp4"},
  }};
  // Only the brand directly after "ftyp" is compared, and padding counts: "M4A " needs its
  // trailing space. An unlisted brand yields an empty view, which leaves the body to the later
  // checks.
  for (const auto& [brand, type] : brands) {
    if (hasAt(body, 8, brand)) return type;
  }
  return {};
}

// Bytes 4 to 7 of a RIFF file hold a size, so the form name that tells the formats apart sits at
// byte 8.
std::string_view riffType(Bytes body) {
  if (!startsWith(body, "RIFF")) return {};
  if (hasAt(body, 8, "WEBP")) return "image/webp";
  if (hasAt(body, 8, "WAVE")) return "audio/wav";
  if (hasAt(body, 8, "AVI ")) return "video/x-msvideo";
  return {};
}

// Stands for "a ZIP file; look inside for what it carries".
constexpr std::string_view kZip = "zip";

// The leading-bytes catalogue, in the order it is checked.
struct Signature {
  std::size_t offset;
  std::string_view bytes;
  // Either a media type or the kZip marker, which must be resolved before it reaches a caller.
  std::string_view type;
};

// The sv suffix keeps embedded NUL bytes in the pattern; a plain C string conversion would cut
// "\0asm" down to nothing, which matches every body. Two patterns are split into adjacent literals
// because a hex escape takes in all hex digits that follow: "\x7FELF" would read the E as part of
// the number.
constexpr std::array kSignatures = {
    // Executables and byte code.
    Signature{0,
              "\x7F"
              "ELF"sv,
              "application/x-executable"},
    Signature{0, "MZ"sv, "application/vnd.microsoft.portable-executable"},
    Signature{0, "\xCA\xFE\xBA\xBE"sv, "application/java-vm"},
    Signature{0, "\xCF\xFA\xED\xFE"sv, "application/x-mach-binary"},
    Signature{0, "\xCE\xFA\xED\xFE"sv, "application/x-mach-binary"},
    Signature{0, "\0asm"sv, "application/wasm"},
    Signature{0, "dex\n"sv, "application/vnd.android.dex"},
    // E-books and archives that are ZIP files inside.
    Signature{0, "PK\x03\x04"sv, kZip},
    Signature{60, "BOOKMOBI"sv, "application/x-mobipocket-ebook"},
    // Images.
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{0, "II*\0"sv, "image/tiff"},
    Signature{0, "MM\0*"sv, "image/tiff"},
    Signature{0, "8BPS"sv, "image/vnd.adobe.photoshop"},
    Signature{0, "\0\0\x01\0"sv, "image/vnd.microsoft.icon"},
    Signature{0, "\xFF\x0A"sv, "image/jxl"},
    // Video.
    Signature{0, "\x1A\x45\xDF\xA3"sv, "video/webm"},
    Signature{0, "FLV\x01"sv, "video/x-flv"},
    Signature{0, "\0\0\x01\xBA"sv, "video/mpeg"},
    Signature{0, "\0\0\x01\xB3"sv, "video/mpeg"},
    // Audio.
    Signature{0, "ID3"sv, "audio/mpeg"},
    Signature{0, "OggS"sv, "audio/ogg"},
    Signature{0, "fLaC"sv, "audio/x-flac"},
    Signature{0, "MThd"sv, "audio/midi"},
    Signature{0, "#!AMR"sv, "audio/amr"},
    // Fonts.
    Signature{0, "wOFF\0\x01\0\0"sv, "application/font-woff"},
    Signature{0, "wOF2\0\x01\0\0"sv, "application/font-woff"},
    Signature{0, "\0\x01\0\0\0"sv, "application/font-sfnt"},
    Signature{0, "OTTO"sv, "application/font-sfnt"},
    // Documents.
    Signature{0, "%PDF-"sv, "application/pdf"},
    Signature{0, "{\\rtf"sv, "application/rtf"},
    Signature{0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, "application/x-ole-storage"},
    // Archives.
    Signature{0, "\x1F\x8B"sv, "application/gzip"},
    Signature{0, "BZh"sv, "application/x-bzip2"},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"},
    Signature{0,
              "\xFD"
              "7zXZ\0"sv,
              "application/x-xz"},
    Signature{0, "\x28\xB5\x2F\xFD"sv, "application/zstd"},
    Signature{257, "ustar"sv, "application/x-tar"},
    Signature{0, "SQLite format 3\0"sv, "application/vnd.sqlite3"},
    // Text formats with a telling start.
    Signature{0, "<?xml "sv, "text/xml"},
    Signature{0, "#!/"sv, "text/x-shellscript"},
};

std::string_view zipType(Bytes body) {
  // A ZIP local file header is 30 bytes long, so the first entry's name starts at byte 30. For an
  // EPUB that name is "mimetype", and its uncompressed content follows at once when there is no
  // extra field, hence the joined pattern.
  if (hasAt(body, 30, "mimetypeapplication/epub+zip")) return "application/epub+zip";
  if (hasAt(body, 30, "[Content_Types].xml")) return "application/vnd.openxmlformats";
  return "application/zip";
}

bool isHtmlSpace(std::uint8_t c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// The HTML openings: after leading white space, one of the patterns, any letter case, then a
// space or ">".
bool looksLikeHtml(Bytes body) {
  // Patterns must be written in upper case, since only the body's letters are folded before
  // comparing.
  static constexpr std::array<std::string_view, 17> patterns = {
      "<!DOCTYPE HTML", "<HTML", "<HEAD",  "<SCRIPT", "<IFRAME", "<H1",   "<DIV", "<FONT",
      "<TABLE",         "<A",    "<STYLE", "<TITLE",  "<B",      "<BODY", "<BR",  "<P",
      "<!--",
  };
  std::size_t start = 0;
  while (start < body.size() && isHtmlSpace(body[start])) ++start;
  for (std::string_view pattern : patterns) {
    // The extra byte is the one that must follow the pattern, so reading it below stays in bounds.
    // A body of white space alone fails here for each pattern.
    if (body.size() < start + pattern.size() + 1) continue;
    bool same = true;
    for (std::size_t i = 0; i < pattern.size() && same; ++i) {
      std::uint8_t c = body[start + i];
      if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
      same = c == static_cast<std::uint8_t>(pattern[i]);
    }
    // The following byte keeps short tags from matching longer ones: "<p>" matches "<P", but
    // "<pre>" has an "r" there and does not.
    const std::uint8_t after = body[start + pattern.size()];
    if (same && (after == ' ' || after == '>')) return true;
  }
  return false;
}

}  // namespace

std::string_view sniffContentType(Bytes body) {
  for (const Signature& signature : kSignatures) {
    if (!hasAt(body, signature.offset, signature.bytes)) continue;
    // The marker is no media type, so the ZIP's first entry decides what is returned.
    if (signature.type == kZip) return zipType(body);
    return signature.type;
  }
  if (std::string_view type = isoMediaType(body); !type.empty()) return type;
  if (std::string_view type = riffType(body); !type.empty()) return type;
  if (looksLikeHtml(body)) return "text/html";
  return {};
}

std::string_view extensionContentType(std::string_view requestedPath) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> table = {{
      {"bin", "application/octet-stream"},
      {"css", "text/css"},
      {"less", "text/css"},
      {"sass", "text/css"},
      {"styl", "text/css"},
      {"csv", "text/csv"},
      {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},
      {"txt", "text/plain"},
  }};
  // The last dot counts, so "/app.min.js" gives "js". Without a dot the whole path is looked up as
  // if it were the extension. The comparison is case-sensitive, so "JS" is not found.
  const std::size_t dot = requestedPath.rfind('.');
  const std::string_view extension =
      dot == std::string_view::npos ? requestedPath : requestedPath.substr(dot + 1);
  for (const auto& [name, type] : table) {
    if (name == extension) return type;
  }
  // Unknown extensions, and paths without one such as "/settings", are taken for pages.
  return "text/html";
}

std::string_view chooseContentType(Bytes body, std::string_view requestedPath) {
  // An SVG often opens with "<?xml ", which the catalogue would report as text/xml, so its
  // extension decides without a look at the body.
  if (!requestedPath.ends_with(".svg")) {
    const std::string_view sniffed = sniffContentType(body);
    if (!sniffed.empty() && sniffed != "text/plain") return sniffed;
  }
  return extensionContentType(requestedPath);
}

}  // namespace mirzu::assets

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirzu::assets::packer {

// What the packer needs to know about one HTML document.
struct HtmlFacts {
  std::vector<std::string> inlineScripts;  // the exact text between each inline script's tags
  std::vector<std::string> moduleScripts;  // the src of each module script, in document order
  std::vector<std::string> references;     // every src and href value, in document order
};

// Reads the tags of a document: comments are skipped, the raw text of script and style elements
// is not searched for tags.
HtmlFacts scanHtml(std::string_view html);

// Every url(...) target of a style sheet, quotes removed.
std::vector<std::string> scanCssUrls(std::string_view css);

}  // namespace mirzu::assets::packer

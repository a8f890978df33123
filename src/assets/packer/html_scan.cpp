/*
 * Pulls scripts, references and url() targets out of front-end text in one forward pass per call,
 * without building a tree. scanHtml moves a single position through the document: it jumps over
 * comments, hands each start tag to parseStartTag and resumes at the end that returns. After a
 * script or style tag it leaps to the matching end tag, so markup inside strings there is not
 * taken for tags. Unclosed constructs run to the end of the text and raise no error.
 */
#include "assets/packer/html_scan.hpp"

#include <cctype>
#include <map>

namespace mirzu::assets::packer {
namespace {

char lower(char c) {
  // The cast matters because std::tolower is undefined for negative values other than EOF, and
  // bytes above 127 are negative where char is signed.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

// Position of `needle` in `text` from `from`, ignoring ASCII case; npos when absent.
std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  // Only the text side is lowered, so the needle must already be lower case. A text shorter than
  // the needle skips the loop and gives npos.
  for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
    bool same = true;
    for (std::size_t i = 0; i < needle.size() && same; ++i) same = lower(text[at + i]) == needle[i];
    if (same) return at;
  }
  return std::string_view::npos;
}

struct Tag {
  std::string name;
  std::map<std::string, std::string> attributes;  // the first occurrence of a name counts
  std::size_t end = 0;                            // just past the closing ">"
};

// Parses the start tag whose "<" is at `at`.
Tag parseStartTag(std::string_view html, std::size_t at) {
  Tag tag;
  std::size_t i = at + 1;
  while (i < html.size() && !isSpace(html[i]) && html[i] != '>' && html[i] != '/') {
    tag.name += lower(html[i++]);
  }
  while (i < html.size() && html[i] != '>') {
    if (isSpace(html[i]) || html[i] == '/') {
      ++i;
      continue;
    }
    std::string name;
    while (i < html.size() && !isSpace(html[i]) && html[i] != '=' && html[i] != '>' &&
           html[i] != '/') {
      name += lower(html[i++]);
    }
    while (i < html.size() && isSpace(html[i])) ++i;
    std::string value;
    if (i < html.size() && html[i] == '=') {
      ++i;
      while (i < html.size() && isSpace(html[i])) ++i;
      // A quoted value may hold spaces and ">", while an unquoted one ends at either; "/" stays
      // part of it, so src=/assets/x.js is read whole.
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i++];
        const std::size_t close = html.find(quote, i);
        const std::size_t stop = close == std::string_view::npos ? html.size() : close;
        value = html.substr(i, stop - i);
        i = stop == html.size() ? stop : stop + 1;
      } else {
        while (i < html.size() && !isSpace(html[i]) && html[i] != '>') value += html[i++];
      }
    }
    // The name is empty only at a stray "=", which the branch above has consumed along with its
    // value, so the loop still moves forward.
    if (!name.empty()) tag.attributes.emplace(std::move(name), std::move(value));
  }
  tag.end = i < html.size() ? i + 1 : html.size();
  return tag;
}

}  // namespace

HtmlFacts scanHtml(std::string_view html) {
  HtmlFacts facts;
  std::size_t at = 0;
  while ((at = html.find('<', at)) != std::string_view::npos) {
    if (html.substr(at).starts_with("<!--")) {
      const std::size_t close = html.find("-->", at + 4);
      at = close == std::string_view::npos ? html.size() : close + 3;
      continue;
    }
    // Only a letter after "<" opens a start tag. End tags, doctypes and a lone "<" are passed one
    // character at a time.
    if (at + 1 >= html.size() || !std::isalpha(static_cast<unsigned char>(html[at + 1]))) {
      ++at;
      continue;
    }
    Tag tag = parseStartTag(html, at);
    at = tag.end;
    for (const char* name : {"src", "href"}) {
      if (auto it = tag.attributes.find(name); it != tag.attributes.end()) {
        facts.references.push_back(it->second);
      }
    }
    if (tag.name != "script" && tag.name != "style") continue;
    // The tag name was lowered while parsing, as findNoCase needs.
    const std::size_t close = findNoCase(html, "</" + tag.name, at);
    const std::size_t stop = close == std::string_view::npos ? html.size() : close;
    if (tag.name == "script") {
      const auto src = tag.attributes.find("src");
      // A script with a src is not inline, so its body is ignored; it is recorded only when its
      // type is "module".
      if (src == tag.attributes.end()) {
        facts.inlineScripts.emplace_back(html.substr(at, stop - at));
      } else if (auto type = tag.attributes.find("type");
                 type != tag.attributes.end() && lowered(type->second) == "module") {
        facts.moduleScripts.push_back(src->second);
      }
    }
    // This leaves the position on the "<" of the end tag, which the next round steps over because
    // "/" is not a letter.
    at = stop;
  }
  return facts;
}

std::vector<std::string> scanCssUrls(std::string_view css) {
  std::vector<std::string> urls;
  std::size_t at = 0;
  while ((at = findNoCase(css, "url(", at)) != std::string_view::npos) {
    at += 4;
    const std::size_t close = css.find(')', at);
    if (close == std::string_view::npos) break;
    std::string_view target = css.substr(at, close - at);
    while (!target.empty() && isSpace(target.front())) target.remove_prefix(1);
    while (!target.empty() && isSpace(target.back())) target.remove_suffix(1);
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    if (target.size() >= 2 && (target.front() == '"' || target.front() == '\'') &&
        target.back() == target.front()) {
      target = target.substr(1, target.size() - 2);
    }
    urls.emplace_back(target);
    at = close + 1;
  }
  return urls;
}

}  // namespace mirzu::assets::packer

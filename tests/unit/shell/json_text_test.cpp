/*
 * Holds readJson to strict JSON: what it accepts, what it refuses, how it decodes string escapes
 * and how deep it lets arrays nest. The last test sends quoteJson's output back through readJson,
 * so writer and reader must agree.
 */
#include "shell/json_text.hpp"

#include <gtest/gtest.h>

namespace mirzu::shell {
namespace {

// Gives nullopt both for refused text and for a value that is no string, so either one fails a
// comparison with the expected text.
std::optional<std::string> stringOf(std::string_view text) {
  const auto value = readJson(text);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

TEST(ReadJson, ReadsAsJsonParseDoes) {
  const auto value = readJson(R"( {"a": 1, "b": {"c": [1, "x", null]}, "s": "t", "a": true} )");
  if (!value || !value->is_object()) FAIL() << "the text is not read as an object";
  EXPECT_EQ(value->at("a"), true);  // the later duplicate wins
  EXPECT_EQ(jsonText(value->at("b")), R"({"c":[1,"x",null]})");
  EXPECT_EQ(value->at("s"), "t");
  EXPECT_TRUE(readJson("[]"));
  EXPECT_TRUE(readJson(" null "));
}

TEST(ReadJson, RefusesWhatIsNotExactlyOneValue) {
  for (const char* text :
       {"", " ", "{", "{\"a\"}", "{\"a\":}", "{\"a\":1,}", "{} {}", "{\"a\":01}", "{\"a\":tru}",
        "{'a':1}", "{\"a\":\"\x01\"}", "[1,]", "\"\\x\"", "\"open", "\"\\u12\""})
    EXPECT_FALSE(readJson(text)) << text;
}

TEST(ReadJson, StringEscapesAndLoneSurrogates) {
  struct Case {
    const char* text;
    const char* decoded;
  };
  // A high and a low surrogate join into one character (d83d, de00 give U+1F600); one without its
  // partner becomes U+FFFD, bytes EF BF BD. With two highs before a low, the second pairs and the
  // first is replaced.
  const Case cases[] = {
      {R"("a\"b\\c\/d\n")", "a\"b\\c/d\n"},
      {R"("\u00e9")", "\xC3\xA9"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {R"("\ud83d")", "\xEF\xBF\xBD"},
      {R"("\ude00x")", "\xEF\xBF\xBDx"},
      {R"("\ud83d\u0041")",
       "\xEF\xBF\xBD"
       "A"},
      {R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      // An escaped backslash before "ud83d" is text, not an escape.
      {R"("\\ud83d")", "\\ud83d"},
      {R"("\\\ud83d")", "\\\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(stringOf(c.text), c.decoded) << c.text;
}

TEST(ReadJson, DeepNestingIsRefused) {
  const auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + "1" +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  EXPECT_TRUE(readJson(nested(kMaxJsonDepth)));
  EXPECT_FALSE(readJson(nested(kMaxJsonDepth + 1)));
  EXPECT_FALSE(readJson(nested(100000)));
  // One bracket more than the limit passes here because the innermost array is empty: the deepest
  // value has kMaxJsonDepth arrays around it. A 1 inside would have one more and is refused above.
  EXPECT_TRUE(readJson(std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']')));
}

TEST(QuoteJson, RoundTripsThroughTheReader) {
  for (const std::string text : {"", "plain", "q\"uote", "back\\slash", "ctl\x01\x1f",
                                 "line\nbreak", "0.-:+=^!/*?&<>()[]{}@%$#", "\xC3\xA9"}) {
    EXPECT_EQ(stringOf(quoteJson(text)), text);
  }
  // FF never occurs in UTF-8, so it is written as U+FFFD and does not round-trip.
  EXPECT_EQ(quoteJson("a\xFF"), "\"a\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace mirzu::shell

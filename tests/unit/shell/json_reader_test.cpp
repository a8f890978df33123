/*
 * Exercises a reader that splits one JSON object into members without interpreting their values.
 * readJsonObject() hands back each value as the text it had in the source, and readJsonString() is
 * the separate step that decodes a string. quoteJson() is checked as the inverse of that step.
 */
#include "shell/json_reader.hpp"

#include <gtest/gtest.h>

namespace mirzu::shell {
namespace {

TEST(JsonReader, ObjectMembersKeepRawValues) {
  auto members = readJsonObject(R"( {"a": 1, "b": {"c": [1, "x", null]}, "s": "t", "a": true} )");
  ASSERT_TRUE(members);
  EXPECT_EQ(members->find("a"), "true");  // the later duplicate wins
  // The inner spaces are still there and the string below keeps its quotes: values are raw text,
  // not rewritten.
  EXPECT_EQ(members->find("b"), R"({"c": [1, "x", null]})");
  EXPECT_EQ(members->find("s"), R"("t")");
  EXPECT_EQ(members->find("missing"), std::nullopt);
}

TEST(JsonReader, RefusesWhatIsNotOneObject) {
  // Besides broken syntax this refuses a second value after the first, a leading zero and a raw
  // control byte inside a string.
  for (const char* text : {"", "[]", "\"x\"", "{", "{\"a\"}", "{\"a\":}", "{\"a\":1,}", "{} {}",
                           "{\"a\":01}", "{\"a\":tru}", "{'a':1}", "{\"a\":\"\x01\"}"})
    EXPECT_FALSE(readJsonObject(text)) << text;
}

TEST(JsonReader, StringsDecodeEscapes) {
  EXPECT_EQ(readJsonString(R"("a\"b\\c\/d\n")"), "a\"b\\c/d\n");
  EXPECT_EQ(readJsonString(R"("\u00e9")"), "\xC3\xA9");
  // Two escapes make one character: the pair d83d, de00 is U+1F600, four bytes in UTF-8.
  EXPECT_EQ(readJsonString(R"("\ud83d\ude00")"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(readJsonString(R"("\ud83d")"), "\xEF\xBF\xBD");  // a lone surrogate
  EXPECT_EQ(readJsonString(R"("\x")"), std::nullopt);
  EXPECT_EQ(readJsonString(R"("open)"), std::nullopt);
}

TEST(JsonReader, DeepNestingIsRefusedNotWalked) {
  // Well formed apart from its depth, so a refusal can only come from a nesting limit.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_FALSE(isJsonValue(deep));
  EXPECT_TRUE(isJsonValue("[[[1]]]"));
}

TEST(QuoteJson, RoundTripsThroughTheReader) {
  for (const std::string text : {"", "plain", "q\"uote", "back\\slash", "ctl\x01\x1f",
                                 "line\nbreak", "0.-:+=^!/*?&<>()[]{}@%$#"}) {
    EXPECT_EQ(readJsonString(quoteJson(text)), text);
  }
}

}  // namespace
}  // namespace mirzu::shell

/*
 * Covers the two halves of recognising a repeated request: which texts count as an id, and how a
 * bounded record tells a first sighting from a repeat.
 */
#include "shell/carried_out.hpp"

#include <gtest/gtest.h>

#include <string>

namespace mirzu::shell {
namespace {

TEST(RequestId, IsTheBridgesShortPlainText) {
  // The text is a std::string with a given length, so the case with a zero byte in it keeps all
  // three characters. The longest id is 64 characters.
  const struct {
    std::string text;
    bool id;
  } cases[] = {
      {"k2f9x.1qz3-17", true},
      {"a", true},
      {std::string(64, 'z'), true},
      {"", false},
      {std::string(65, 'z'), false},
      {"a b", false},
      {"a\nb", false},
      {"a/b", false},
      {"\xc3\xa9", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& each : cases) EXPECT_EQ(isRequestId(each.text), each.id) << each.text;
}

TEST(CarriedOutRecord, KnowsAnIdOnceAndForgetsOnlyTheOldestBeyondItsBound) {
  CarriedOutRecord record;
  EXPECT_TRUE(record.remember("d.1-1"));
  EXPECT_FALSE(record.remember("d.1-1"));
  EXPECT_TRUE(record.remember("d.1-2"));
  EXPECT_TRUE(record.remember("e.1-1"));
  // Filled to its bound: the first goes, the rest stay known.
  for (std::size_t i = 3; i < CarriedOutRecord::kRemembered; ++i)
    EXPECT_TRUE(record.remember("d.1-" + std::to_string(i)));
  // The three ids above and those of the loop make exactly kRemembered, so this one pushes out
  // "d.1-1".
  EXPECT_TRUE(record.remember("d.1-last"));
  EXPECT_FALSE(record.remember("d.1-2"));
  EXPECT_FALSE(record.remember("e.1-1"));
  EXPECT_FALSE(record.remember("d.1-last"));
  // Asked last, since a true answer also stores the id again and takes another's place.
  EXPECT_TRUE(record.remember("d.1-1"));
}

}  // namespace
}  // namespace mirzu::shell

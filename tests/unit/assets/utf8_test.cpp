/*
 * Runs one table of byte strings through repairUtf8 and isValidUtf8, covering valid text, stray
 * and overlong bytes, surrogates and cut-off sequences.
 */
#include "assets/utf8.hpp"

#include <gtest/gtest.h>

#include "fixture.hpp"

namespace mirzu::assets {
namespace {

using testing::bytesOf;

struct Utf8Case {
  const char* name;
  std::string_view input;
  std::string_view repaired;
};

// U+FFFD as UTF-8, for readability below.
#define R "\xEF\xBF\xBD"

// E2 82 is a correct start, so cutting it off costs one replacement. In E0 80 80 the first 80 may
// not follow E0, so the three bytes are replaced one by one.
const Utf8Case kUtf8Cases[] = {
    {"empty", "", ""},
    {"ascii", "plain text", "plain text"},
    {"all lengths valid", "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
     "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
    {"lone continuation", "a\x80z", "a" R "z"},
    {"invalid lead bytes", "\xC0\xC1\xF5\xFF", R R R R},
    {"overlong three-byte", "\xE0\x80\x80", R R R},
    {"surrogate", "\xED\xA0\x80", R R R},
    {"above U+10FFFF", "\xF4\x90\x80\x80", R R R R},
    {"truncated sequence is one replacement", "\xE2\x82z", R "z"},
    {"truncated at end", "ok\xF0\x9F\x98", "ok" R},
    {"highest scalar kept", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
};

#undef R

TEST(Utf8, RepairsEachMaximalIllFormedPartWithOneReplacement) {
  for (const Utf8Case& c : kUtf8Cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(repairUtf8(bytesOf(c.input)), c.repaired);
    // Repair leaves just valid text unchanged, so the same rows give the expected validity.
    EXPECT_EQ(isValidUtf8(bytesOf(c.input)), c.input == c.repaired);
  }
}

}  // namespace
}  // namespace mirzu::assets

/*
 * Checks globMatch against a table of patterns and texts, then against one long text that would
 * punish careless backtracking. A match has to cover the whole text and respects case, so "main"
 * accepts neither "main2" nor "Main".
 */
#include "permissions/glob.hpp"

#include <gtest/gtest.h>

namespace mirzu::permissions {
namespace {

TEST(GlobMatch, MatchesWholeTexts) {
  struct Case {
    std::string_view pattern, text;
    bool matches;
  };
  // A "]" straight after "[" or "[!" is a member of the set, and a "-" before the closing bracket
  // stands for itself. "a*a*a" needs three separate a's, so "aa" fails.
  const Case cases[] = {
      {"main", "main", true},
      {"main", "Main", false},
      {"main", "main2", false},
      {"main", "mai", false},
      {"main", "", false},
      {"", "", true},
      {"*", "", true},
      {"*", "anything", true},
      {"main*", "main", true},
      {"main*", "main-2", true},
      {"*main", "my-main", true},
      {"*main", "main-x", false},
      {"m*n", "main", true},
      {"m*n", "mainx", false},
      {"*a*b*", "xxaxxbxx", true},
      {"*a*b*", "xxbxxaxx", false},
      {"a*a*a", "aaaa", true},
      {"a*a*a", "aa", false},
      {"?", "x", true},
      {"?", "", false},
      {"?", "xy", false},
      {"ma?n", "main", true},
      {"[abc]", "b", true},
      {"[abc]", "d", false},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[!a-c]", "d", true},
      {"[!a-c]", "b", false},
      {"[^a]", "a", false},
      {"[]]", "]", true},
      {"[!]]", "]", false},
      {"[a-]", "-", true},
      {"[", "[", true},  // no closing bracket: literal
      {"[ab", "[ab", true},
      {"\\*", "*", true},
      {"\\*", "x", false},
      {"\\?", "?", true},
      {"window-[0-9]*", "window-3x", true},
      {"window-[0-9]*", "window-x3", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(globMatch(c.pattern, c.text), c.matches)
        << "pattern '" << c.pattern << "' text '" << c.text << "'";
  }
}

TEST(GlobMatch, ManyStarsStayFast) {
  // Backtracking to the last star only: this would take exponential time otherwise.
  const std::string text(200, 'a');
  // The text has no "b", so no placing of the stars can succeed, and a matcher that tried them all
  // would not finish in useful time.
  EXPECT_FALSE(globMatch("*a*a*a*a*a*a*a*a*a*a*a*a*b", text));
}

}  // namespace
}  // namespace mirzu::permissions

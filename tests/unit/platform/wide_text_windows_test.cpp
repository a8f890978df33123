#include "platform/wide_text_windows.hpp"

#include <gtest/gtest.h>

namespace mirzu::platform {
namespace {

TEST(WideText, RoundTripsTextBeyondAscii) {
  const struct {
    std::wstring wide;
    std::string utf8;
  } cases[] = {
      {L"", ""},
      {L"plain", "plain"},
      {L"Zo\u00eb \u0141ukasz", "Zo\xc3\xab \xc5\x81ukasz"},
      {L"\u7530\u4e2d", "\xe7\x94\xb0\xe4\xb8\xad"},
      // Outside the basic plane: a surrogate pair on the wide side.
      {L"\U0001F600", "\xf0\x9f\x98\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toUtf8(c.wide), c.utf8);
    EXPECT_EQ(toWide(c.utf8), c.wide);
  }
}

}  // namespace
}  // namespace mirzu::platform

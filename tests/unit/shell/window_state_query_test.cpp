#include "shell/window_state_query.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mirzu::shell {
namespace {

TEST(WindowStateQuery, ReadsWhatThePageBelievesFromItsAddressAlone) {
  const struct {
    const char* address;
    std::optional<bool> believed;
  } cases[] = {
      {"mirzu-window-state://maximized", true},
      {"mirzu-window-state://normal", false},
      {"mirzu-window-state://normal/", false},
      {"mirzu-window-state://Maximized", std::nullopt},
      {"mirzu-window-state://maximized/x", std::nullopt},
      {"mirzu-window-state://maximized?x", std::nullopt},
      {"mirzu-window-state://", std::nullopt},
      {"mirzu-window-statex://normal", std::nullopt},
      {"mirzu://localhost/maximized", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [address, believed] : cases)
    EXPECT_EQ(believedMaximized(address), believed) << address;
  // The script's own addresses read back as what they say.
  for (const bool maximized : {true, false})
    EXPECT_EQ(believedMaximized(windowStateAddress(maximized)), maximized);
  EXPECT_EQ(windowStateText(true), "maximized");
  EXPECT_EQ(windowStateText(false), "normal");
}

TEST(WindowStateQuery, OnlyTheWindowsOwnDocumentOfAnAppOriginMayAsk) {
  const std::string app[] = {"mirzu://localhost", "http://localhost:5173"};
  const struct {
    const char* sender;
    const char* document;
    bool allowed;
  } cases[] = {
      {"mirzu://localhost", "mirzu://localhost/index.html", true},
      {"http://localhost:5173", "http://localhost:5173/#/timers", true},
      // Another document than the window's (a frame of another origin, say).
      {"http://evil.test", "mirzu://localhost/index.html", false},
      {"http://localhost:5173", "mirzu://localhost/index.html", false},
      // The window shows a document of another origin, which may not ask, in its own name either.
      {"http://evil.test", "http://evil.test/", false},
      {"http://localhost:5174", "http://localhost:5174/", false},
      // No sender, an opaque one, or no document yet.
      {"", "mirzu://localhost/index.html", false},
      {"null", "data:text/html,x", false},
      {"mirzu://localhost", "", false},
  };
  for (const auto& [sender, document, allowed] : cases)
    EXPECT_EQ(mayAskWindowState(sender, document, app), allowed) << sender << " / " << document;
}

}  // namespace
}  // namespace mirzu::shell

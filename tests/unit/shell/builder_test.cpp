/*
 * Checks that the scripts injected into pages come out with their gaps filled and their values
 * quoted as JavaScript strings. The builder makes the bridge script for a window label, and
 * forDocumentsOf() then puts in the origins, so only text that has passed both is expected to hold
 * no "__MIRZU_" marker. The last tests look at the raw templates and at the filling step that both
 * rely on.
 */
#include "shell/builder.hpp"

#include <gtest/gtest.h>

#include "shell/injected_scripts.hpp"
#include "shell/wire.hpp"

namespace mirzu::shell {
namespace {

// The search resumes one character past each match, so overlapping matches count: "aa" occurs
// twice in "aaa".
std::size_t count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(Builder, CompletesTheBridgeWithKeyAndLabel) {
  // Twenty characters, nearly all punctuation: the key has to reach the script unescaped.
  const Builder builder("a.-:+=^!/*?&<>()[]{}");
  const std::string origins[] = {"mirzu://localhost"};
  const std::string script = forDocumentsOf(origins, builder.bridgeScriptFor("main"));
  EXPECT_EQ(count(script, "\"a.-:+=^!/*?&<>()[]{}\""), 1u);
  EXPECT_EQ(count(script, "\"main\""), 1u);
  // The page sends its requests to this platform's IPC origin.
  std::string origin = "\"";
  origin += kIpcOrigin;
  origin += '"';
  // With both quotes in the search text, a longer address that merely begins with the IPC origin
  // would not count.
  EXPECT_EQ(count(script, origin), 1u);
  EXPECT_EQ(count(script, "__MIRZU_"), 0u);
}

TEST(Builder, DefaultsDrawANewKeyPerBuilder) {
  const Builder first = Builder::withDefaults();
  const Builder second = Builder::withDefaults();
  EXPECT_EQ(first.requestKey().size(), 20u);
  EXPECT_NE(first.requestKey(), second.requestKey());
}

TEST(Builder, ALabelCannotBreakOutOfItsLiteral) {
  const Builder builder("00000000000000000000");
  const std::string script = builder.bridgeScriptFor("x\"; alert(1); \"");
  // Each quote of the label gains a backslash, so the whole label stays one string and alert(1) is
  // never code.
  EXPECT_EQ(count(script, "\"x\\\"; alert(1); \\\"\""), 1u);
}

TEST(Builder, EveryScriptOfTheShellIsToldTheAppsOrigins) {
  const Builder builder("00000000000000000000");
  const std::string origins[] = {"mirzu://localhost", "http://localhost:5173"};
  // Held here: a temporary in the loop's list would end before the loop's body runs.
  const std::string bridge = builder.bridgeScriptFor("main");
  for (const std::string_view script :
       {std::string_view(bridge), builder.dragRegionScript(),
        std::string_view(builder.channelRelayScript()), firstFrameScript()}) {
    const std::string filled = forDocumentsOf(origins, script);
    EXPECT_EQ(count(filled, "\"mirzu://localhost http://localhost:5173\""), 1u) << script;
    EXPECT_EQ(count(filled, "__MIRZU_"), 0u) << script;
  }
}

TEST(InjectedScripts, AreEmbeddedWhole) {
  // Exactly one of each, because fillPlaceholder() aborts on none and on two alike.
  EXPECT_EQ(count(bridgeScriptTemplate(), "__MIRZU_REQUEST_KEY__"), 1u);
  EXPECT_EQ(count(bridgeScriptTemplate(), "__MIRZU_WINDOW_LABEL__"), 1u);
  EXPECT_EQ(count(bridgeScriptTemplate(), "__MIRZU_IPC_ORIGIN__"), 1u);
  EXPECT_NE(dragRegionScript().find("data-drag-region"), std::string_view::npos);
  // The closing characters show that the text was not cut short, which a match near its start
  // could not.
  EXPECT_TRUE(dragRegionScript().ends_with("})();\n"));
}

TEST(FillPlaceholderDeathTest, AScriptWithoutItsPlaceholderIsAFault) {
  EXPECT_DEATH(fillPlaceholder("no placeholder", "__X__", "v"), "placeholder");
  EXPECT_DEATH(fillPlaceholder("__X__ __X__", "__X__", "v"), "placeholder");
}

}  // namespace
}  // namespace mirzu::shell

// The window stays the app: whatever the page does to leave its document, the web view refuses
// it, says so once, and the page stays as it was, its own state included. (A file address and a
// window opened by a script without a press the engine refuses itself, before the lock is asked.)
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "integration_fixture.hpp"
#include "loopback_server.hpp"
#include "shell/gtk/main_window.hpp"

namespace mirzu::shell {
namespace {

struct Attempt {
  const char* name;
  const char* script;   // "SERVER" stands for the loopback server's address
  const char* refused;  // the address the refusal names ("SERVER" likewise)
};

class NavigationLockTest : public ShellIntegration, public ::testing::WithParamInterface<Attempt> {
 protected:
  static std::string withServer(std::string text, const std::string& server) {
    for (auto at = text.find("SERVER"); at != std::string::npos; at = text.find("SERVER"))
      text.replace(at, 6, server);
    return text;
  }
  std::size_t refusals() const {
    std::size_t n = 0;
    for (const auto& line : windowDiagnostics_) n += line.starts_with("navigation refused") ? 1 : 0;
    return n;
  }
};

TEST_P(NavigationLockTest, IsRefusedAndThePageStaysAsItWas) {
  LoopbackServer server("<!doctype html><title>elsewhere</title><p>not the app</p>");
  const std::string address = server.url() + "x";
  runWith([&](gtk::MainWindow& window) {
    // A copy on purpose: a reference would follow the document it is later compared with.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::string start = window.documentUri();
    ASSERT_EQ(runInPage(window.webView(), "window.stayed = 'yes'; return 'set'"), "set");
    startInPage(window.webView(), withServer(GetParam().script, address));
    ASSERT_TRUE(pumpUntil([&] { return refusals() > 0; }, std::chrono::seconds(20)))
        << "no refusal was reported";
    const std::string expected = withServer(GetParam().refused, address);
    EXPECT_NE(windowDiagnostics_.back().find(expected), std::string::npos)
        << windowDiagnostics_.back();
    EXPECT_EQ(refusals(), 1u);
    EXPECT_EQ(window.documentUri(), start);
    EXPECT_FALSE(webkit_web_view_is_loading(window.webView()));
    EXPECT_EQ(runInPage(window.webView(), "return window.stayed"), "yes")
        << "the document was replaced";
    EXPECT_EQ(runInPage(window.webView(), "return typeof __mirzuBridge.invoke"), "function");
  });
}

INSTANTIATE_TEST_SUITE_P(
    FromThePage, NavigationLockTest,
    ::testing::Values(
        Attempt{"Link",
                "const a = document.createElement('a'); a.href = 'SERVER';"
                " document.body.append(a); a.click();",
                "SERVER"},
        Attempt{"FormToALoopbackServer",
                "const f = document.createElement('form'); f.method = 'post'; f.action = 'SERVER';"
                " const i = document.createElement('input'); i.name = 'q'; i.value = 'v';"
                " f.append(i); document.body.append(f); f.submit();",
                "SERVER"},
        Attempt{"Location", "location.href = 'SERVER';", "SERVER"},
        Attempt{"Reload", "location.reload();", "mirzu://localhost/index.html"},
        Attempt{"TheStartDocumentAnew", "location.href = 'mirzu://localhost/index.html?x';",
                "mirzu://localhost/index.html?x"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mirzu::shell

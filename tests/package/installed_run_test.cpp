// The program as the package installs it, unpacked into a root of its own: it runs on a display to
// its first paint and ends with 0, its window is the one the desktop entry announces, and it keeps
// the theme in the same per-user profile as the build's program.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "file_text.hpp"
#include "package_facts.hpp"
#include "page.hpp"
#include "session.hpp"
#include "unpacked_package.hpp"
#include "wait.hpp"

namespace mirzu::e2e {
namespace {

namespace fs = std::filesystem;

class InstalledProgram : public ::testing::Test {
 protected:
  struct Run {
    std::unique_ptr<App> app;
    WindowId window = 0;
  };

  Run start(const std::string& executable) {
    auto app = std::make_unique<App>(session.profile(), session.environment(), executable);
    const WindowId window = app->waitWindow(session.desktop());
    waitForPaint(session.desktop(), window);
    return {std::move(app), window};
  }
  Run startInstalled() { return start(unpacked.program().string()); }

  bool dark(const Run& run) { return looksDark(session.desktop(), run.window); }
  // The theme switch sits at the bottom of the identity pane.
  void switchTheme(const Run& run, bool toDark) {
    auto driver = session.driver(run.window);
    driver.click({200, driver.geometry().height - 84});
    ASSERT_TRUE(waitUntil([&] { return dark(run) == toDark; }, 10s))
        << "the theme switch did not turn the page " << (toDark ? "dark" : "paper");
  }
  ExitStatus closeByItsButton(Run& run) {
    auto driver = session.driver(run.window);
    driver.click({driver.geometry().width - 20, kBarY});
    return run.app->waitExit(10s);
  }

  const UnpackedPackage unpacked;
  Session session;
};

// The class part of WM_CLASS ("instance\0class\0").
std::string windowClass(XConnection& x, WindowId window) {
  const std::string value = x.textProperty(window, "WM_CLASS").value_or("");
  const auto separator = value.find('\0');
  if (separator == std::string::npos) return "";
  return value.substr(separator + 1, value.find('\0', separator + 1) - separator - 1);
}

std::string desktopKey(const fs::path& entry, const std::string& key) {
  std::istringstream in(fileText(entry));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

TEST_F(InstalledProgram, PaintsAndEndsWithZeroOnClose) {
  Run run = startInstalled();
  // A desktop ties the window to its entry (and so to the icon) by this class.
  const fs::path entry =
      unpacked.root() / "usr/share/applications" / (std::string(kIdentifier) + ".desktop");
  EXPECT_EQ(windowClass(*session.desktop().x11(), run.window), desktopKey(entry, "StartupWMClass"));
  const ExitStatus status = closeByItsButton(run);
  EXPECT_TRUE(status.exitedWith(0)) << status.describe() << "\n" << run.app->output();
}

TEST_F(InstalledProgram, KeepsTheThemeInTheProfileTheBuildUses) {
  {
    Run run = startInstalled();
    ASSERT_FALSE(dark(run)) << "a fresh profile starts dark";
    switchTheme(run, true);
    const ExitStatus status = closeByItsButton(run);
    ASSERT_TRUE(status.exitedWith(0)) << status.describe() << "\n" << run.app->output();
  }
  const fs::path profile = session.profile().data() / std::string(kIdentifier);
  EXPECT_TRUE(fs::is_directory(profile)) << "no profile at " << profile;
  {
    Run run = startInstalled();
    EXPECT_TRUE(dark(run)) << "the installed program lost its dark theme across a restart";
    run.app->signal(SIGTERM);
    ASSERT_TRUE(run.app->waitExit(10s).exitedWith(0)) << run.app->output();
  }
  Run build = start(mirzuExecutable());
  EXPECT_TRUE(dark(build)) << "the build's program does not find the installed program's profile";
}

}  // namespace
}  // namespace mirzu::e2e

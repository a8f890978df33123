// How the process ends: every close and every end notice gives exit code 0; no display is a
// start-up failure with its report; two starts are two processes.
#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "page.hpp"
#include "session.hpp"
#include "wait.hpp"

namespace mirzu::e2e {
namespace {

class Lifecycle : public ::testing::Test {
 protected:
  Session session;
};

TEST_F(Lifecycle, ClosingThroughTheWindowManagerExitsZero) {
  auto [app, window] = session.start();
  session.desktop().closeByWindowManager(window);
  const ExitStatus status = app->waitExit(10s);
  EXPECT_TRUE(status.exitedWith(0)) << status.describe() << "\n" << app->output();
}

TEST_F(Lifecycle, TheCloseButtonExitsZero) {
  auto [app, window] = session.start();
  auto driver = session.driver(window);
  driver.click({driver.geometry().width - 20, kBarY});
  const ExitStatus status = app->waitExit(10s);
  EXPECT_TRUE(status.exitedWith(0)) << status.describe() << "\n" << app->output();
}

class EndNotice : public Lifecycle, public ::testing::WithParamInterface<int> {};

TEST_P(EndNotice, ExitsZero) {
  auto [app, window] = session.start(false);
  app->signal(GetParam());
  const ExitStatus status = app->waitExit(5s);
  EXPECT_TRUE(status.exitedWith(0)) << status.describe() << "\n" << app->output();
}

// SIGINT is Ctrl+C in a terminal: the same clean end.
INSTANTIATE_TEST_SUITE_P(Signals, EndNotice, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info) {
                           return std::string("SIG") + sigabbrev_np(info.param);
                         });

// An end notice at any moment of start-up ends as cleanly as one to a running window. The moments
// are counted from the exec of the program itself, which for what users start is the launcher's
// exec of it: at 10 ms the system's loader is still mapping the web view's libraries, before any
// code of the program itself has run, and the later ones fall in the libraries' initialisers, the
// display's opening and the web view's making. A notice before any process's first instruction
// ends it whatever it would do, so the moments do not count from the launcher's own exec: on a
// loaded machine its first instruction may come more than 10 ms after it. The wait only places
// the signal; the verdict waits for the exit itself, which must be the same at each moment.
struct EarlyNotice {
  int signal;
  int afterMs;
};

class EarlyEndNotice : public Lifecycle, public ::testing::WithParamInterface<EarlyNotice> {};

TEST_P(EarlyEndNotice, ExitsZero) {
  App app(session.profile(), session.environment());
  ASSERT_TRUE(app.waitExecuting(mirzuProgram(), 10s)) << "never executed " << mirzuProgram() << "\n"
                                                      << app.output();
  std::this_thread::sleep_for(milliseconds(GetParam().afterMs));
  app.signal(GetParam().signal);
  const ExitStatus status = app.waitExit(10s);
  EXPECT_TRUE(status.exitedWith(0)) << status.describe() << "\n" << app.output();
}

INSTANTIATE_TEST_SUITE_P(DuringStartUp, EarlyEndNotice, ::testing::ValuesIn([] {
                           std::vector<EarlyNotice> cases;
                           for (const int signal : {SIGTERM, SIGHUP, SIGINT})
                             for (const int afterMs : {10, 50, 100, 200})
                               cases.push_back({signal, afterMs});
                           return cases;
                         }()),
                         [](const auto& info) {
                           return std::string("SIG") + sigabbrev_np(info.param.signal) + "At" +
                                  std::to_string(info.param.afterMs) + "msAfterExec";
                         });

TEST_F(Lifecycle, TwoStartsAreTwoProcessesWithAWindowEach) {
  auto first = session.start(false);
  auto second = session.start(false);
  EXPECT_NE(first.app->pid(), second.app->pid());
  EXPECT_NE(first.window, second.window);
  EXPECT_TRUE(first.app->running());
  EXPECT_TRUE(second.app->running());
  first.app->signal(SIGTERM);
  second.app->signal(SIGTERM);
  for (auto* run : {&first, &second}) {
    const ExitStatus status = run->app->waitExit(5s);
    EXPECT_TRUE(status.exitedWith(0)) << status.describe() << "\n" << run->app->output();
  }
}

// The X server or the compositor goes away under the app: one clear line, then exit code 0.
TEST_F(Lifecycle, LosingTheDisplayExitsZero) {
  auto [app, window] = session.start(false);
  session.loseDisplay();
  const ExitStatus status = app->waitExit(10s);
  EXPECT_TRUE(status.exitedWith(0)) << status.describe() << "\n" << app->output();
  // The web processes may say their own word about the display; the app says its line once.
  const std::string output = app->output();
  const std::string line = "Mirzu: the connection to the display was lost; ending\n";
  const auto at = output.find(line);
  EXPECT_NE(at, std::string::npos) << output;
  EXPECT_EQ(output.find(line, at + 1), std::string::npos) << "said more than once:\n" << output;
}

// No display at all: the start-up report, then an abnormal end. The display is named by DISPLAY
// on X11 and by WAYLAND_DISPLAY on Wayland.
struct DisplayCase {
  const char* name;
  const char* display;  // nullptr: none named at all
};

class NoDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(NoDisplay, IsReportedAndEndsBySignal) {
  const DisplayCase& given = GetParam();
  const bool wayland = Desktop::kindFromEnvironment() == Desktop::Kind::Wayland;
  Profile profile;
  // An empty runtime folder of its own: no compositor of the machine's to fall back on.
  TempDir runtime;
  Environment environment = profile.environment();
  environment.set("GDK_BACKEND", wayland ? "wayland" : "x11")
      .set("XDG_RUNTIME_DIR", runtime.path().string());
  if (given.display != nullptr)
    environment.set(wayland ? "WAYLAND_DISPLAY" : "DISPLAY", given.display);
  App app(profile, environment);
  const ExitStatus status = app.waitExit(30s);
  EXPECT_EQ(status.kind, ExitStatus::Kind::Signalled) << status.describe();

  const std::string report = "Mirzu could not start: cannot open display";
  std::istringstream lines(app.output());
  bool reported = false;
  for (std::string line; std::getline(lines, line);)
    reported = reported || (given.display != nullptr ? line == report + ": " + given.display
                                                     : line.rfind(report, 0) == 0);
  EXPECT_TRUE(reported) << "the report was: " << app.output();
}

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplay,
                         ::testing::Values(DisplayCase{"Unset", nullptr},
                                           DisplayCase{"Unusable", ":0.99999"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mirzu::e2e

// mirzu.exe itself, alone in its folder, with the web view runtime's test double installed where
// the runtime installs its client library and recorded the way the runtime's installer records it.
// A usable runtime in any channel or scope opens the window, and a close from the system ends
// the program with 0; a recorded runtime that cannot be used ends start-up saying what failed.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "program_under_test.hpp"
#include "runtime_layout.hpp"

namespace mirzu::windows_tests {
namespace {

constexpr DWORD kPatience = 30000;
constexpr DWORD kFailFast = 0xC0000409;

class WebViewProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::wstring program = programPath(L"MIRZU_EXE");
    ASSERT_FALSE(program.empty()) << "MIRZU_EXE names the executable";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // A folder per test: the program of the test before may still be ending, holding its files.
    folder_ = std::wstring(temp) + L"mirzu-webview-program-" + testName() + L"\\";
    CreateDirectoryW(folder_.c_str(), nullptr);
    program_ = folder_ + L"mirzu.exe";
    ASSERT_TRUE(CopyFileW(program.c_str(), program_.c_str(), FALSE));
    errors_ = folder_ + L"stderr.txt";
    DeleteFileW(errors_.c_str());
  }
  void TearDown() override {
    DeleteFileW(program_.c_str());
    DeleteFileW(errors_.c_str());
    RemoveDirectoryW(folder_.c_str());
  }

  static std::wstring testName() {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    return std::wstring(name.begin(), name.end());
  }

  // A runtime for this test alone.
  static RuntimeInstall install() {
    RuntimeInstall install;
    install.tag = testName();
    return install;
  }

  // Starts the program and expects its window, then closes it: the exit status must be 0.
  void expectWindowOpensAndClosesWithZero() {
    ChildProcess mirzu(program_, errors_);
    ASSERT_TRUE(mirzu.started());
    const HWND window = waitForWindow(mirzu.id(), L"MirzuMainWindow", kPatience);
    ASSERT_NE(window, nullptr) << "no window; standard error: " << readFile(errors_);
    PostMessageW(window, WM_CLOSE, 0, 0);
    DWORD status = 1;
    ASSERT_TRUE(mirzu.waitForExit(kPatience, status));
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(readFile(errors_), "");
  }

  // Starts the program and expects a fail-fast end whose report begins as `report` does and
  // contains `detail`.
  void expectStartUpFails(const std::string& report, const std::string& detail) {
    ChildProcess mirzu(program_, errors_);
    ASSERT_TRUE(mirzu.started());
    DWORD status = 0;
    ASSERT_TRUE(mirzu.waitForExit(kPatience, status));
    EXPECT_EQ(status, kFailFast) << std::hex << status;
    const std::string written = readFile(errors_);
    EXPECT_EQ(written.rfind(report, 0), 0u) << written;
    EXPECT_NE(written.find(detail), std::string::npos) << written;
  }

  std::wstring folder_;
  std::wstring program_;
  std::wstring errors_;
};

TEST_F(WebViewProgramTest, AStableRuntimePerMachineOpensTheWindow) {
  const RuntimeLayout runtime(install());
  ASSERT_TRUE(runtime.ready()) << runtime.problem();
  expectWindowOpensAndClosesWithZero();
}

TEST_F(WebViewProgramTest, ARuntimeInstalledForThisUserOnlyOpensTheWindow) {
  RuntimeInstall perUser = install();
  perUser.perMachine = false;
  const RuntimeLayout runtime(perUser);
  ASSERT_TRUE(runtime.ready()) << runtime.problem();
  expectWindowOpensAndClosesWithZero();
}

TEST_F(WebViewProgramTest, ABetaChannelAloneOpensTheWindow) {
  // The beta channel writes no entry of the documented detection key.
  RuntimeInstall beta = install();
  beta.channel = kBetaChannel;
  beta.detectionEntry = false;
  const RuntimeLayout runtime(beta);
  ASSERT_TRUE(runtime.ready()) << runtime.problem();
  expectWindowOpensAndClosesWithZero();
}

TEST_F(WebViewProgramTest, ARecordedRuntimeThatCannotBeUsedEndsStartUpSayingWhatFailed) {
  RuntimeInstall folderMissing = install();
  folderMissing.library.clear();
  RuntimeInstall withoutEntry = install();
  withoutEntry.library = testProgramFolder() + L"without-entry\\EmbeddedBrowserWebView.dll";
  RuntimeInstall tooOld = install();
  tooOld.version = L"85.0.564.40";
  struct Case {
    const char* name;
    RuntimeInstall install;
    std::string detail;
  };
  const Case cases[] = {
      {"folder missing", folderMissing, "is missing (stable, per machine)"},
      {"no entry point", withoutEntry, "has no CreateWebViewEnvironmentWithOptionsInternal"},
      {"too old", tooOld,
       "the web view runtime 85.0.564.40 (stable, per machine) is older than 86.0.616.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RuntimeLayout runtime(c.install);
    ASSERT_TRUE(runtime.ready()) << runtime.problem();
    expectStartUpFails("Failed to setup app: the web view runtime ", c.detail);
  }
}

TEST_F(WebViewProgramTest, AnEnvironmentThatFailsEndsStartUpWithItsResult) {
  const RuntimeLayout runtime(install());
  ASSERT_TRUE(runtime.ready()) << runtime.problem();
  // Read by the double in the program's process, which inherits it.
  SetEnvironmentVariableW(L"MIRZU_FAKE_ENVIRONMENT_FAILURE", L"80070005");
  expectStartUpFails("Failed to setup app: the web view environment could not be created: ",
                     "0x80070005");
  SetEnvironmentVariableW(L"MIRZU_FAKE_ENVIRONMENT_FAILURE", nullptr);
}

}  // namespace
}  // namespace mirzu::windows_tests

// mirzu.exe itself where the web view runtime's installer entry is present: it loads the runtime's
// loader from its own folder only. Without the loader start-up fails with its reason; with the
// test double beside it the window opens and a close from the system ends the program with 0.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "program_under_test.hpp"
#include "runtime_entry.hpp"

namespace mirzu::windows_tests {
namespace {

constexpr DWORD kPatience = 30000;

std::wstring folderOf(const std::wstring& path) {
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring thisFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return folderOf(path);
}

class WebViewProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.written());
    const std::wstring program = programPath(L"MIRZU_EXE");
    ASSERT_FALSE(program.empty()) << "MIRZU_EXE names the executable";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // A folder per test: the program of the test before may still be ending, holding its files.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ = std::wstring(temp) + L"mirzu-webview-program-" +
              std::wstring(test.begin(), test.end()) + L"\\";
    CreateDirectoryW(folder_.c_str(), nullptr);
    program_ = folder_ + L"mirzu.exe";
    ASSERT_TRUE(CopyFileW(program.c_str(), program_.c_str(), FALSE));
    loader_ = folder_ + L"WebView2Loader.dll";
    errors_ = folder_ + L"stderr.txt";
    DeleteFileW(errors_.c_str());
  }
  void TearDown() override {
    DeleteFileW(program_.c_str());
    DeleteFileW(loader_.c_str());
    DeleteFileW(errors_.c_str());
    RemoveDirectoryW(folder_.c_str());
  }

  RuntimeEntry runtime_;
  std::wstring folder_;
  std::wstring program_;
  std::wstring loader_;
  std::wstring errors_;
};

TEST_F(WebViewProgramTest, WithoutTheLoaderBesideItStartUpFailsSayingWhy) {
  // The double sits beside this test, not beside the copy of mirzu.exe: it must not be found.
  ChildProcess mirzu(program_, errors_);
  ASSERT_TRUE(mirzu.started());
  DWORD status = 0;
  ASSERT_TRUE(mirzu.waitForExit(kPatience, status));
  EXPECT_EQ(status, 0xC0000409u) << std::hex << status;
  const std::string report = readFile(errors_);
  EXPECT_EQ(report.rfind("Failed to setup app: the web view loader ", 0), 0u) << report;
  EXPECT_NE(report.find("WebView2Loader.dll could not be loaded: 0x8007007E"), std::string::npos)
      << report;
}

TEST_F(WebViewProgramTest, WithTheLoaderBesideItTheWindowOpensAndClosesWithZero) {
  ASSERT_TRUE(CopyFileW((thisFolder() + L"WebView2Loader.dll").c_str(), loader_.c_str(), FALSE));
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

}  // namespace
}  // namespace mirzu::windows_tests

// mirzu.exe itself, started where no web view runtime is installed (as under Wine): the "Error"
// dialog, then a fail-fast end with its report on the redirected standard error.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "program_under_test.hpp"

namespace mirzu::windows_tests {
namespace {

constexpr DWORD kPatience = 30000;

struct Child {
  std::wstring className;
  std::wstring text;
  HWND handle;
};

std::vector<Child> childrenOf(HWND dialog) {
  std::vector<Child> children;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM data) -> BOOL {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        const int length = GetWindowTextLengthW(child);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        GetWindowTextW(child, text.data(), length + 1);
        text.resize(static_cast<std::size_t>(length));
        reinterpret_cast<std::vector<Child>*>(data)->push_back({name, text, child});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

std::wstring allTexts(const std::vector<Child>& children) {
  std::wstring all;
  for (const Child& child : children) all += child.text + L"\n";
  return all;
}

TEST(MissingRuntime, ShowsTheErrorDialogThenFailsFastWithItsReport) {
  const std::wstring program = programPath(L"MIRZU_EXE");
  ASSERT_FALSE(program.empty()) << "MIRZU_EXE names the executable";
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring errors = std::wstring(folder) + L"mirzu-missing-runtime-stderr.txt";
  ChildProcess mirzu(program, errors);
  ASSERT_TRUE(mirzu.started());

  const HWND dialog = waitForWindow(mirzu.id(), L"#32770", kPatience);
  ASSERT_NE(dialog, nullptr) << "no dialog appeared";
  wchar_t title[64] = {};
  GetWindowTextW(dialog, title, 64);
  EXPECT_STREQ(title, L"Error");
  // Nothing but the dialog is on screen: the empty main window went first.
  EXPECT_EQ(waitForWindow(mirzu.id(), L"MirzuMainWindow", 0), nullptr);

  std::vector<Child> children;
  ASSERT_TRUE(waitUntil(
      [&] {
        children = childrenOf(dialog);
        return allTexts(children).find(L"another user account") != std::wstring::npos;
      },
      kPatience))
      << "texts: " << std::string(allTexts(children).begin(), allTexts(children).end());
  const std::wstring texts = allTexts(children);
  EXPECT_NE(texts.find(L"WebView2 Runtime was not found"), std::wstring::npos);
  EXPECT_NE(texts.find(L"https://developer.microsoft.com/microsoft-edge/webview2/"),
            std::wstring::npos);
  HWND ok = nullptr;
  HWND icon = nullptr;
  for (const Child& child : children) {
    if (child.className == L"Button" && child.text == L"OK") ok = child.handle;
    if (child.className == L"Static" && (GetWindowLongW(child.handle, GWL_STYLE) & SS_ICON))
      icon = child.handle;
  }
  ASSERT_NE(ok, nullptr) << "no OK button";
  EXPECT_NE(icon, nullptr) << "no icon";

  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
  DWORD status = 0;
  ASSERT_TRUE(mirzu.waitForExit(kPatience, status));
  EXPECT_EQ(status, 0xC0000409u) << std::hex << status;
  // Standard error is a text stream: its line ends are Windows ones.
  EXPECT_EQ(readFile(errors),
            "Failed to setup app: the Microsoft Edge WebView2 Runtime was not found\r\n");
  EXPECT_FALSE(IsWindow(dialog));
  DeleteFileW(errors.c_str());
}

}  // namespace
}  // namespace mirzu::windows_tests

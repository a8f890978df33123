#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <optional>
#include <string>

#include "platform/wide_text_windows.hpp"
#include "shell/profile.hpp"
#include "shell/win32/hit_test.hpp"
#include "shell/win32/profile_folder.hpp"
#include "shell/win32/runtime_detection.hpp"

namespace mirzu::shell::win32 {
namespace {

TEST(HitTestCode, ResizesAlongEveryEdgeAndCornerAndLeavesTheRestToThePage) {
  const SIZE window{1100, 700};
  const int frame = 8;
  const struct {
    POINT at;
    LRESULT code;
  } cases[] = {
      {{0, 0}, HTTOPLEFT},
      {{15, 3}, HTTOPLEFT},
      {{3, 15}, HTTOPLEFT},
      {{550, 0}, HTTOP},
      {{550, 7}, HTTOP},
      {{550, 8}, HTCLIENT},
      {{1099, 0}, HTTOPRIGHT},
      {{1099, 350}, HTRIGHT},
      {{1092, 350}, HTRIGHT},
      {{1091, 350}, HTCLIENT},
      {{1099, 699}, HTBOTTOMRIGHT},
      {{550, 699}, HTBOTTOM},
      {{0, 699}, HTBOTTOMLEFT},
      {{0, 350}, HTLEFT},
      {{16, 4}, HTTOP},
      {{550, 20}, HTCLIENT},
      {{550, 350}, HTCLIENT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hitTestCode(c.at, window, frame, true), c.code) << c.at.x << "," << c.at.y;
  }
  // Maximized or not resizable: no frame at all.
  EXPECT_EQ(hitTestCode({0, 0}, window, frame, false), HTCLIENT);
  EXPECT_EQ(hitTestCode({550, 699}, window, frame, false), HTCLIENT);
}

TEST(ResizeFrameThickness, IsTheSystemsFrameAtTheDpi) {
  // This test program is not DPI-aware, so its metrics are those of 96 DPI (on Windows 10 the
  // sizing border and its padding are 4 + 4; Wine draws thinner frames).
  EXPECT_EQ(resizeFrameThickness(96),
            GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
  EXPECT_GT(resizeFrameThickness(192), resizeFrameThickness(96));
}

TEST(IsInstalledVersion, CountsOnlyARealFourPartVersion) {
  const struct {
    const wchar_t* version;
    bool installed;
  } cases[] = {
      {L"120.0.2210.91", true},   {L"1.0.0.0", true},
      {L"0.0.0.0", false},        {L"", false},
      {L"120.0.2210", false},     {L"120..2210.91", false},
      {L"120.0.2210.91.", false}, {L"a.b.c.d", false},
      {L" 1.0.0.0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isInstalledVersion(c.version), c.installed) << platform::toUtf8(c.version);
  }
}

TEST(FindInstalledRuntime, PrefersThePerMachineInstallationAndSkipsLeftovers) {
  std::map<InstallScope, std::wstring> recorded;
  const auto read = [&](InstallScope scope) -> std::optional<std::wstring> {
    const auto found = recorded.find(scope);
    if (found == recorded.end()) return std::nullopt;
    return found->second;
  };
  EXPECT_FALSE(findInstalledRuntime(read));
  recorded[InstallScope::User] = L"119.0.1.2";
  ASSERT_TRUE(findInstalledRuntime(read));
  EXPECT_EQ(findInstalledRuntime(read)->scope, InstallScope::User);
  // An uninstall leaves the machine key with a zero version: the user's copy still counts.
  recorded[InstallScope::Machine] = L"0.0.0.0";
  EXPECT_EQ(findInstalledRuntime(read)->scope, InstallScope::User);
  recorded[InstallScope::Machine] = L"120.0.2210.91";
  EXPECT_EQ(findInstalledRuntime(read)->scope, InstallScope::Machine);
  EXPECT_EQ(findInstalledRuntime(read)->version, L"120.0.2210.91");
}

// The per-user key, written and removed again by the test.
class PerUserRuntimeKey {
 public:
  static constexpr const wchar_t* kPath =
      L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
  explicit PerUserRuntimeKey(const wchar_t* version) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    RegSetValueExW(key, L"pv", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                   static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
  ~PerUserRuntimeKey() { RegDeleteTreeW(HKEY_CURRENT_USER, kPath); }
};

TEST(FindInstalledRuntime, ReadsTheInstallersRegistryEntries) {
  // This prefix has no runtime, as a machine without it.
  EXPECT_FALSE(findInstalledRuntime());
  {
    const PerUserRuntimeKey installed(L"120.0.2210.91");
    const auto runtime = findInstalledRuntime();
    ASSERT_TRUE(runtime);
    EXPECT_EQ(runtime->scope, InstallScope::User);
    EXPECT_EQ(runtime->version, L"120.0.2210.91");
  }
  EXPECT_FALSE(findInstalledRuntime());
}

TEST(ProfileFoldersUnder, KeepsNonAsciiAccountNamesIntact) {
  const auto folders = profileFoldersUnder(
      L"C:\\Users\\Zo\u00eb \u0141ukasz \u7530\u4e2d\\AppData\\Local\\", "dev.quenlo.mirzu");
  ASSERT_TRUE(folders);
  EXPECT_EQ(platform::toWide(folders->data),
            L"C:\\Users\\Zo\u00eb \u0141ukasz \u7530\u4e2d\\AppData\\Local\\dev.quenlo.mirzu");
  EXPECT_EQ(folders->cache, folders->data);
  EXPECT_FALSE(folders->ephemeral);

  EXPECT_FALSE(profileFoldersUnder(L"relative\\folder", "dev.quenlo.mirzu"));
  EXPECT_FALSE(profileFoldersUnder(L"C:\\Users\\x", "..\\escape.me"));
  EXPECT_FALSE(profileFoldersUnder(L"C:\\Users\\x", "dev.quenlo"));
}

TEST(ProfileFoldersFor, IsInTheUsersLocalApplicationDataFolder) {
  // The runner gives this account a non-ASCII name.
  wchar_t expected[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", expected, MAX_PATH), 0u);
  ASSERT_NE(std::wstring(expected).find(L"zo\u00eb-\u0142ukasz"), std::wstring::npos)
      << "run it "
         "through tests/windows/run-under-wine";
  const ProfileFolders folders = profileFoldersFor("dev.quenlo.mirzu");
  EXPECT_EQ(platform::toWide(folders.data), std::wstring(expected) + L"\\dev.quenlo.mirzu");
  // The folder can be made and found again under that name.
  const std::wstring wide = platform::toWide(folders.data);
  ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
  RemoveDirectoryW(wide.c_str());
}

}  // namespace
}  // namespace mirzu::shell::win32

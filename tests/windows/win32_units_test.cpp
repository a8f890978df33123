#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/wide_text_windows.hpp"
#include "shell/profile.hpp"
#include "shell/win32/backend.hpp"
#include "shell/win32/hit_test.hpp"
#include "shell/win32/main_window.hpp"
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

// The installer's key in one scope, written and removed again by the test. Per machine it lives
// in the registry's 32-bit view.
class RuntimeKey {
 public:
  static constexpr const wchar_t* kPath =
      L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
  RuntimeKey(InstallScope scope, const wchar_t* version)
      : root_(scope == InstallScope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER),
        view_(scope == InstallScope::Machine ? KEY_WOW64_32KEY : 0) {
    HKEY key = nullptr;
    RegCreateKeyExW(root_, kPath, 0, nullptr, 0, KEY_SET_VALUE | view_, nullptr, &key, nullptr);
    RegSetValueExW(key, L"pv", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                   static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
  ~RuntimeKey() { RegDeleteKeyExW(root_, kPath, view_, 0); }

 private:
  HKEY root_;
  REGSAM view_;
};

TEST(FindInstalledRuntime, ReadsTheInstallersRegistryEntries) {
  // This prefix has no runtime, as a machine without it.
  EXPECT_FALSE(findInstalledRuntime());
  {
    const RuntimeKey installed(InstallScope::User, L"120.0.2210.91");
    const auto runtime = findInstalledRuntime();
    ASSERT_TRUE(runtime);
    EXPECT_EQ(runtime->scope, InstallScope::User);
    EXPECT_EQ(runtime->version, L"120.0.2210.91");
  }
  {
    const RuntimeKey installed(InstallScope::Machine, L"121.0.1.5");
    const auto runtime = findInstalledRuntime();
    ASSERT_TRUE(runtime);
    EXPECT_EQ(runtime->scope, InstallScope::Machine);
    EXPECT_EQ(runtime->version, L"121.0.1.5");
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

class NoShellEvents final : public ShellEvents {
 public:
  void assetRequested(std::unique_ptr<AssetRequest>) override {}
  bool admitsKey(const WireCall&) override { return false; }
  void pageRequested(WindowId, WireCall, PageSender, std::unique_ptr<PageReply>) override {}
  void windowDestroyed(WindowId) override {}
  void unreadableRequest(std::string_view) override {}
};

TEST(Win32Backend, RunsTasksPostedFromAnyThreadOnTheLoopAndQuitsWithTheCode) {
  NoShellEvents events;
  auto backend = Win32Backend::open(events);
  ASSERT_TRUE(backend.ok()) << backend.error().reason;
  Win32Backend& loop = *backend.value();
  const DWORD mainThread = GetCurrentThreadId();
  std::vector<int> ran;
  std::thread poster;
  const int status = loop.runLoop([&] {
    ran.push_back(0);
    poster = std::thread([&] {
      for (int task = 1; task <= 100; ++task) {
        loop.postToMain([&ran, task, mainThread] {
          if (GetCurrentThreadId() == mainThread) ran.push_back(task);
        });
      }
      loop.postToMain([&loop] { loop.quitLoop(7); });
    });
  });
  poster.join();
  EXPECT_EQ(status, 7);
  ASSERT_EQ(ran.size(), 101u) << "every task, on the main thread";
  for (int task = 0; task <= 100; ++task) EXPECT_EQ(ran[static_cast<std::size_t>(task)], task);
}

class NoEvents final : public MainWindowEvents {
 public:
  void windowDestroyed(WindowId) override {}
  void sessionEnding() override {}
};

TEST(MainWindow, CarriesTheGivenIconInItsOwnColours) {
  config::WindowConfig config;
  config.title = "Mirzu";
  config::RgbaImage image{32, 32, std::vector<std::uint8_t>(32 * 32 * 4, 0)};
  // Opaque red in the top-left pixel, half-transparent blue in the next, clear elsewhere.
  image.pixels[0] = 0xff;
  image.pixels[3] = 0xff;
  image.pixels[6] = 0xff;
  image.pixels[7] = 0x80;
  WindowSpec plan;
  plan.config = &config;
  plan.icon = &image;
  NoEvents events;
  auto window = MainWindow::create(plan, 1, events);
  ASSERT_TRUE(window.ok()) << window.error().reason;

  const auto icon =
      reinterpret_cast<HICON>(SendMessageW(window.value()->handle(), WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(icon, nullptr);
  ICONINFO parts{};
  ASSERT_TRUE(GetIconInfo(icon, &parts));
  ASSERT_NE(parts.hbmColor, nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 32;
  info.bmiHeader.biHeight = -32;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint8_t> bgra(32 * 32 * 4, 0);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDIBits(screen, parts.hbmColor, 0, 32, bgra.data(), &info, DIB_RGB_COLORS), 32);
  ReleaseDC(nullptr, screen);
  DeleteObject(parts.hbmColor);
  DeleteObject(parts.hbmMask);
  EXPECT_EQ(
      (std::vector<std::uint8_t>(bgra.begin(), bgra.begin() + 12)),
      (std::vector<std::uint8_t>{0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x80, 0, 0, 0, 0}));
}

// The side of an icon's colour bitmap; 0 when it has none.
int iconBitmapSide(HICON icon) {
  ICONINFO parts{};
  if (!icon || !GetIconInfo(icon, &parts)) return 0;
  BITMAP bitmap{};
  const int got = parts.hbmColor ? GetObjectW(parts.hbmColor, sizeof bitmap, &bitmap) : 0;
  if (parts.hbmColor) DeleteObject(parts.hbmColor);
  if (parts.hbmMask) DeleteObject(parts.hbmMask);
  return got && bitmap.bmWidth == bitmap.bmHeight ? bitmap.bmWidth : 0;
}

TEST(MainWindow, SetsTheBigAndTheSmallIconAtTheSystemsSizes) {
  config::WindowConfig config;
  config.title = "Mirzu";
  config::RgbaImage image{32, 32, std::vector<std::uint8_t>(32 * 32 * 4, 0xff)};
  WindowSpec plan;
  plan.config = &config;
  plan.icon = &image;
  NoEvents events;
  auto window = MainWindow::create(plan, 1, events);
  ASSERT_TRUE(window.ok()) << window.error().reason;
  const auto icon = [&](WPARAM which) {
    return reinterpret_cast<HICON>(SendMessageW(window.value()->handle(), WM_GETICON, which, 0));
  };
  EXPECT_EQ(iconBitmapSide(icon(ICON_BIG)), GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(iconBitmapSide(icon(ICON_SMALL)), GetSystemMetrics(SM_CXSMICON));
  EXPECT_NE(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CXSMICON));
  EXPECT_NE(icon(ICON_BIG), icon(ICON_SMALL));
}

}  // namespace
}  // namespace mirzu::shell::win32

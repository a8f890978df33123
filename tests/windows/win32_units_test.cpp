/*
 * These unit tests call the Windows shell's parts directly: pure helpers such as hit testing and
 * version parsing, the runtime lookup, the environment options, the profile folders, the message
 * loop, window icons and folder creation. Table-driven tests loop over cases and name the failing
 * one in the output. The lookup takes its registry and its opener as arguments, so most of its
 * tests decide what is recorded and what opens; other tests use the real system and depend on the
 * account, display metrics and installed software of the machine that runs them. Objects passed by
 * reference or pointer are declared before the backend or window using them, so they outlive it.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/folders.hpp"
#include "platform/thread_name.hpp"
#include "platform/wide_text_windows.hpp"
#include "shell/profile.hpp"
#include "shell/win32/backend.hpp"
#include "shell/win32/com/environment_options.hpp"
#include "shell/win32/hit_test.hpp"
#include "shell/win32/main_window.hpp"
#include "shell/win32/profile.hpp"
#include "shell/win32/runtime_lookup.hpp"
#include "shell/worker_pool.hpp"

namespace mirzu::shell::win32 {
namespace {

// The frame is 8 pixels thick, and a corner reaches twice that along each edge: (15, 3) is still
// the top-left corner while (16, 4) is plain top. On the far side the band begins at 1100 - 8 =
// 1092, so x = 1091 already belongs to the page.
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
  // With the last argument false, points that gave a corner or an edge above now fall to the page.
  EXPECT_EQ(hitTestCode({550, 699}, window, frame, false), HTCLIENT);
}

TEST(ResizeFrameThickness, IsTheSystemsFrameAtTheDpi) {
  // This test program is not DPI-aware, so its metrics are those of 96 DPI (on Windows 10 the
  // sizing border and its padding are 4 + 4; Wine draws thinner frames).
  EXPECT_EQ(resizeFrameThickness(96),
            GetSystemMetrics(SM_CXSIZEFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER));
  // Doubling the DPI must give a strictly thicker frame, which catches a thickness that ignores
  // its argument.
  EXPECT_GT(resizeFrameThickness(192), resizeFrameThickness(96));
}

// A version counts when it has exactly four numeric parts and is not all zeros. Three parts, an
// empty part, a trailing dot, letters or a leading space each disqualify it.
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
    // The wide text is converted because the test output is a narrow stream.
    EXPECT_EQ(isInstalledVersion(c.version), c.installed) << platform::toUtf8(c.version);
  }
}

TEST(RuntimeVersions, AreReadFromTheFoldersLastPartAndComparedNumerically) {
  EXPECT_EQ(versionOfFolder(L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\"
                            L"130.0.2849.80"),
            L"130.0.2849.80");
  // A trailing separator does not hide the last part of the path.
  EXPECT_EQ(versionOfFolder(L"C:\\x\\Application\\130.0.2849.80\\"), L"130.0.2849.80");
  EXPECT_FALSE(versionOfFolder(L"C:\\x\\Application"));
  // A bare version without a folder in front of it is not accepted as a path.
  EXPECT_FALSE(versionOfFolder(L"130.0.2849.80"));
  EXPECT_FALSE(versionOfFolder(L"C:\\x\\0.0.0.0"));

  EXPECT_TRUE(isOlderVersion(L"85.0.564.40", L"86.0.616.0"));
  // The first differing part decides: 615 is below 616, so the larger last part, 99 against 0, no
  // longer matters.
  EXPECT_TRUE(isOlderVersion(L"86.0.615.99", L"86.0.616.0"));
  // Numbers, not texts: 100 is newer than 86.
  EXPECT_FALSE(isOlderVersion(L"100.0.0.0", L"86.0.616.0"));
  // An equal version is not older, so a runtime exactly at the minimum is accepted.
  EXPECT_FALSE(isOlderVersion(L"86.0.616.0", L"86.0.616.0"));
  EXPECT_FALSE(isOlderVersion(L"86.0.616.1", L"86.0.616.0"));
}

// A registry of the test's own: entries by scope and channel, and the detection versions.
class RecordedRegistry final : public RuntimeRegistry {
 public:
  // A pair that is not in the map means nothing is recorded for that scope and channel, which the
  // lookup sees as an empty optional rather than an empty path.
  std::map<std::pair<InstallScope, RuntimeChannel>, std::wstring> folders;
  std::map<InstallScope, std::wstring> versions;

  std::optional<std::wstring> installedVersion(InstallScope scope) const override {
    const auto found = versions.find(scope);
    if (found == versions.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::wstring> runtimeFolder(InstallScope scope,
                                            RuntimeChannel channel) const override {
    const auto found = folders.find({scope, channel});
    if (found == folders.end()) return std::nullopt;
    return found->second;
  }
};

// The tests use only the address of this function: the openers below return it, and a successful
// lookup must hand the same pointer back.
HRESULT STDMETHODCALLTYPE
entryPoint(int, int, LPCWSTR, IUnknown*,
           api::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*) {
  return E_NOTIMPL;
}

// Channel outranks scope: a per-user stable runtime is taken before a per-machine beta, and scope
// decides only within one channel, machine first. A record that fails is passed over for the next
// one, but if none works the first failure is reported.
TEST(LookUpRuntime, TakesTheFirstUsableRecordInChannelAndScopeOrder) {
  using Scope = InstallScope;
  using Channel = RuntimeChannel;
  const std::wstring base = L"C:\\rt\\";
  struct Case {
    const char* name;
    std::vector<std::tuple<Scope, Channel, std::wstring>> recorded;
    std::vector<std::wstring> broken;   // folders whose library does not open
    std::optional<std::wstring> found;  // the folder taken; nothing: the lookup fails
    std::string failure;                // the start of the failure, when one is expected
    // The cases that leave this out are either the one with nothing recorded or those that
    // succeed, where the code is not looked at.
    RuntimeFailureCode code = RuntimeFailureCode::NotInstalled;  // its code
  };
  const std::vector<Case> cases = {
      {"nothing recorded", {}, {}, std::nullopt, "no web view runtime is recorded"},
      {"machine before user",
       {{Scope::User, Channel::Stable, base + L"u\\120.0.1.1"},
        {Scope::Machine, Channel::Stable, base + L"m\\120.0.1.1"}},
       {},
       base + L"m\\120.0.1.1",
       ""},
      {"stable before beta, even per user",
       {{Scope::Machine, Channel::Beta, base + L"b\\121.0.1.1"},
        {Scope::User, Channel::Stable, base + L"s\\120.0.1.1"}},
       {},
       base + L"s\\120.0.1.1",
       ""},
      {"canary alone",
       {{Scope::User, Channel::Canary, base + L"c\\131.0.1.1"}},
       {},
       base + L"c\\131.0.1.1",
       ""},
      {"a broken stable gives way to a working beta",
       {{Scope::Machine, Channel::Stable, base + L"s\\120.0.1.1"},
        {Scope::Machine, Channel::Beta, base + L"b\\121.0.1.1"}},
       {base + L"s\\120.0.1.1"},
       base + L"b\\121.0.1.1",
       ""},
      {"too old alone",
       {{Scope::Machine, Channel::Stable, base + L"s\\85.0.564.40"}},
       {},
       std::nullopt,
       "the web view runtime 85.0.564.40 (stable, per machine) is older than 86.0.616.0",
       RuntimeFailureCode::TooOld},
      {"no version in the folder",
       {{Scope::User, Channel::Dev, base + L"Application"}},
       {},
       std::nullopt,
       "the web view runtime folder C:\\rt\\Application (dev, per user) names no version",
       RuntimeFailureCode::NoVersion},
      {"the first failure is the one reported",
       {{Scope::Machine, Channel::Stable, base + L"s\\120.0.1.1"},
        {Scope::User, Channel::Beta, base + L"b\\80.0.1.1"}},
       {base + L"s\\120.0.1.1"},
       std::nullopt,
       "cannot open C:\\rt\\s\\120.0.1.1",
       RuntimeFailureCode::EntryMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordedRegistry registry;
    for (const auto& [scope, channel, folder] : c.recorded)
      registry.folders[{scope, channel}] = folder;
    std::vector<std::wstring> opened;
    // The return type is spelled out because the two returns differ: an unexpected failure and a
    // plain function pointer, which could not be deduced to one type.
    const auto open = [&](const RuntimeRecord& record)
        -> std::expected<api::CreateWebViewEnvironment, RuntimeFailure> {
      // The folder is noted before the outcome is decided, so attempts that fail are listed too.
      // With a broken stable and a working beta the list holds the stable folder, then the beta
      // one.
      opened.push_back(record.folder);
      for (const auto& broken : c.broken)
        if (broken == record.folder)
          return std::unexpected(RuntimeFailure{RuntimeFailureCode::EntryMissing,
                                                "cannot open " + platform::toUtf8(broken)});
      return entryPoint;
    };
    const RuntimeLookup lookup = lookUpRuntime(registry, open);
    if (c.found) {
      ASSERT_TRUE(lookup.has_value()) << lookup.error().reason;
      EXPECT_EQ(lookup->record.folder, *c.found);
      EXPECT_EQ(lookup->create, &entryPoint);
      // The folder taken is also the last one opened, so the lookup stops at its first success.
      EXPECT_EQ(opened.back(), *c.found);
    } else {
      ASSERT_FALSE(lookup.has_value());
      EXPECT_EQ(lookup.error().code, c.code);
      // Searching backwards from position 0 can match only at the start, so this is a prefix test;
      // the rest of the message is left free.
      EXPECT_EQ(lookup.error().reason.rfind(c.failure, 0), 0u) << lookup.error().reason;
    }
    // Too old or versionless records are never opened.
    for (const auto& folder : opened) EXPECT_TRUE(versionOfFolder(folder));
  }
}

// Both lookups share one registry with no folders in it. The machine's zero version stays in place
// for the second lookup, so the user's real version must be noticed despite it.
TEST(LookUpRuntime, ADetectionEntryWithoutAnyFolderIsAnUnusableRuntimeNotAMissingOne) {
  RecordedRegistry registry;
  const auto open =
      [](const RuntimeRecord&) -> std::expected<api::CreateWebViewEnvironment, RuntimeFailure> {
    // Opening would succeed, so neither failure below can come from the opener.
    return entryPoint;
  };
  // An uninstall leaves a zero version behind: still missing.
  registry.versions[InstallScope::Machine] = L"0.0.0.0";
  const RuntimeLookup uninstalled = lookUpRuntime(registry, open);
  ASSERT_FALSE(uninstalled.has_value());
  EXPECT_EQ(uninstalled.error().code, RuntimeFailureCode::NotInstalled);
  EXPECT_EQ(asShellFailure(uninstalled.error()).code, FailureCode::RuntimeMissing);
  registry.versions[InstallScope::User] = L"120.0.2210.91";
  const RuntimeLookup lookup = lookUpRuntime(registry, open);
  ASSERT_FALSE(lookup.has_value());
  EXPECT_EQ(lookup.error().code, RuntimeFailureCode::FolderUnrecorded);
  // The two lookup codes must also stay apart once translated for the shell: missing in the first
  // case, unusable in the second.
  EXPECT_EQ(asShellFailure(lookup.error()).code, FailureCode::RuntimeUnusable);
  const std::string& reason = lookup.error().reason;
  EXPECT_NE(reason.find("120.0.2210.91"), std::string::npos) << reason;
  EXPECT_NE(reason.find("per user"), std::string::npos) << reason;
}

// No registry or opener is passed, so the result depends on the machine: this holds only where no
// runtime is recorded.
TEST(LookUpRuntime, FindsNothingInThisPrefixAsOnAMachineWithoutTheRuntime) {
  const RuntimeLookup lookup = lookUpRuntime();
  ASSERT_FALSE(lookup.has_value());
  EXPECT_EQ(lookup.error().code, RuntimeFailureCode::NotInstalled);
}

TEST(EnvironmentOptions, AnswerOurSettingsAndRefuseOtherInterfaces) {
  const auto options = makeEnvironmentOptions();
  // Each getter's copy, freed again.
  const auto read =
      [&](HRESULT (STDMETHODCALLTYPE api::ICoreWebView2EnvironmentOptions::*get)(LPWSTR*)) {
        LPWSTR value = nullptr;
        EXPECT_EQ((options.get()->*get)(&value), S_OK);
        // A null result gets a visible text of its own, so it cannot pass for an empty string.
        std::wstring out = value ? value : L"<null>";
        CoTaskMemFree(value);
        return out;
      };
  using Options = api::ICoreWebView2EnvironmentOptions;
  EXPECT_EQ(read(&Options::get_AdditionalBrowserArguments), L"");
  EXPECT_EQ(read(&Options::get_Language), L"");
  // This is the same version that the lookup treats as its minimum, so the two have to change
  // together.
  EXPECT_EQ(read(&Options::get_TargetCompatibleBrowserVersion), L"86.0.616.0");
  // Starts as TRUE so that the check fails if the getter returns S_OK without writing.
  BOOL singleSignOn = TRUE;
  EXPECT_EQ(options->get_AllowSingleSignOnUsingOSPrimaryAccount(&singleSignOn), S_OK);
  EXPECT_FALSE(singleSignOn);

  EXPECT_EQ(options->put_Language(L"de-DE"), S_OK);
  EXPECT_EQ(read(&Options::get_Language), L"de-DE");

  // COM requires a refused query to clear the output pointer. Starting from a non-null value shows
  // that the call really does so.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(options->QueryInterface(api::ICoreWebView2Environment::iid, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  void* same = nullptr;
  ASSERT_EQ(options->QueryInterface(api::ICoreWebView2EnvironmentOptions::iid, &same), S_OK);
  EXPECT_EQ(same, options.get());
  // A successful query adds a reference, which has to be given back here or the options object
  // would leak.
  static_cast<IUnknown*>(same)->Release();
}

TEST(ProfileFoldersUnder, KeepsNonAsciiAccountNamesIntact) {
  // The base ends in a separator, yet the result must have exactly one between it and the
  // identifier. The name mixes Latin and Japanese letters, so a conversion that loses any of them
  // shows up in the comparison.
  const auto folders = profileFoldersUnder(
      L"C:\\Users\\Zo\u00eb \u0141ukasz \u7530\u4e2d\\AppData\\Local\\", "dev.quenlo.mirzu");
  ASSERT_TRUE(folders);
  EXPECT_EQ(platform::toWide(folders->data),
            L"C:\\Users\\Zo\u00eb \u0141ukasz \u7530\u4e2d\\AppData\\Local\\dev.quenlo.mirzu");
  EXPECT_EQ(folders->cache, folders->data);
  EXPECT_FALSE(folders->ephemeral);

  // Refused in turn: a base that is not absolute, an identifier that would step out of the base
  // folder, and an identifier of just two parts.
  EXPECT_FALSE(profileFoldersUnder(L"relative\\folder", "dev.quenlo.mirzu"));
  EXPECT_FALSE(profileFoldersUnder(L"C:\\Users\\x", "..\\escape.me"));
  EXPECT_FALSE(profileFoldersUnder(L"C:\\Users\\x", "dev.quenlo"));
}

TEST(ProfileFoldersFor, IsInTheUsersLocalApplicationDataFolder) {
  // The runner gives this account a non-ASCII name.
  wchar_t expected[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", expected, MAX_PATH), 0u);
  // Stops early under an account with a plain name, where the rest would pass without testing the
  // conversion.
  ASSERT_NE(std::wstring(expected).find(L"zo\u00eb-\u0142ukasz"), std::wstring::npos)
      << "run it "
         "through tests/windows/run-under-wine";
  const ProfileFolders folders = profileFoldersFor("dev.quenlo.mirzu");
  EXPECT_EQ(platform::toWide(folders.data), std::wstring(expected) + L"\\dev.quenlo.mirzu");
  // The folder can be made and found again under that name.
  const std::wstring wide = platform::toWide(folders.data);
  // A folder left by an earlier run is accepted. Only the last level is created, so the local
  // application data folder itself must exist.
  ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
  // This removes the folder only if it is empty, so existing contents are left alone.
  RemoveDirectoryW(wide.c_str());
}

// Fills in the event interface for a test that needs only the loop. Requests handed over by
// unique_ptr are destroyed when the call returns.
class NoShellEvents final : public ShellEvents {
 public:
  void assetRequested(std::unique_ptr<AssetRequest>) override {}
  void pageRequested(std::optional<WindowId>, PageRoute, RequestHead,
                     std::unique_ptr<IncomingRequest>) override {}
  void windowDestroyed(WindowId) override {}
  void navigationRefused(std::string_view) override {}
};

TEST(Win32Backend, RunsTasksPostedFromAnyThreadOnTheLoopAndQuitsWithTheCode) {
  NoShellEvents events;
  auto backend = Win32Backend::open(events);
  ASSERT_TRUE(backend.has_value()) << backend.error().reason;
  Win32Backend& loop = *backend.value();
  const DWORD mainThread = GetCurrentThreadId();
  // Needs no lock, because entries are added only on the main thread: by the start callback and by
  // tasks that check their thread first.
  std::vector<int> ran;
  std::thread poster;
  const int status = loop.runLoop([&] {
    ran.push_back(0);
    poster = std::thread([&] {
      for (int task = 1; task <= 100; ++task) {
        // The task number is captured by value since the loop variable moves on before the task
        // runs. A task on the wrong thread adds nothing, so the count below exposes it.
        loop.postToMain([&ran, task, mainThread] {
          if (GetCurrentThreadId() == mainThread) ran.push_back(task);
        });
      }
      // Posted last, so with tasks run in posting order the loop ends only after the hundred
      // before it.
      loop.postToMain([&loop] { loop.quitLoop(7); });
    });
  });
  // Must come before the thread object is destroyed, since destroying a joinable thread terminates
  // the program.
  poster.join();
  EXPECT_EQ(status, 7);
  // One entry from the start callback plus 100 posted tasks; the loop below then checks their
  // order.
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
  // Each pixel is four bytes in the order red, green, blue, alpha, so the second pixel's blue is
  // at 4 + 2 = 6 and its alpha at 7.
  image.pixels[6] = 0xff;
  image.pixels[7] = 0x80;
  WindowPlan plan;
  // The plan holds plain pointers and owns neither object, so both must stay alive while it is in
  // use.
  plan.config = &config;
  plan.icon = &image;
  NoEvents events;
  auto window = MainWindow::create(plan, 1, events);
  ASSERT_TRUE(window.has_value()) << window.error().reason;

  const auto icon =
      reinterpret_cast<HICON>(SendMessageW(window.value()->handle(), WM_GETICON, ICON_BIG, 0));
  ASSERT_NE(icon, nullptr);
  // GetIconInfo creates new colour and mask bitmaps that the caller must delete. The icon itself
  // still belongs to the window and is not destroyed here.
  ICONINFO parts{};
  ASSERT_TRUE(GetIconInfo(icon, &parts));
  ASSERT_NE(parts.hbmColor, nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 32;
  // A negative height asks for rows from the top down, so the first bytes read are the top-left
  // pixel. With a positive height the bottom row would come first.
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
  // The bytes come back as blue, green, red, alpha. Red is therefore 00 00 ff ff, and the
  // half-transparent blue is ff 00 00 80: its colour stays at full strength and is not multiplied
  // by its alpha.
  EXPECT_EQ(
      (std::vector<std::uint8_t>(bgra.begin(), bgra.begin() + 12)),
      (std::vector<std::uint8_t>{0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x80, 0, 0, 0, 0}));
}

bool isFolderOnDisk(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // The failure value has all bits set, the directory bit included, so it must be ruled out first
  // or a missing path would count as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(Folders, AreMadeWithTheirParentsAndRemovedWithWhatTheyHold) {
  const std::wstring root = makeRunOnlyFolder();
  ASSERT_FALSE(root.empty());
  ASSERT_TRUE(isFolderOnDisk(root));
  // Mixed separators, a trailing one, and a folder that is there already.
  const std::wstring nested = root + L"\\a/b\\c\\";
  // An empty optional means success; on failure it holds the error text.
  EXPECT_EQ(platform::makeFolders(platform::toUtf8(nested)), std::nullopt);
  EXPECT_TRUE(isFolderOnDisk(root + L"\\a\\b\\c"));
  EXPECT_EQ(platform::makeFolders(platform::toUtf8(root + L"\\a")), std::nullopt);
  // A file where a folder should be is a failure, with the system's words for it.
  const std::wstring file = root + L"\\a\\file";
  HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_READONLY, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  // The handle was opened without sharing, so leaving it open would block the removal at the end.
  CloseHandle(made);
  const auto blocked = platform::makeFolders(platform::toUtf8(file + L"\\below"));
  ASSERT_TRUE(blocked.has_value());
  EXPECT_FALSE(blocked->empty());
  // The failed call must not have replaced the file with a folder.
  EXPECT_FALSE(isFolderOnDisk(file));
  // Everything goes, the read-only file too.
  removeFolderTree(root);
  EXPECT_EQ(GetFileAttributesW(root.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(WorkerPool, WorkersCarryTheirNameForFaultReports) {
  std::string seen;
  {
    WorkerPool pool(1);
    pool.submit([&] { seen = platform::currentThreadName(); });
  }
  EXPECT_EQ(seen, WorkerPool::kThreadName);
}

// The side of an icon's colour bitmap; 0 when it has none.
int iconBitmapSide(HICON icon) {
  ICONINFO parts{};
  if (!icon || !GetIconInfo(icon, &parts)) return 0;
  BITMAP bitmap{};
  // GetObjectW returns 0 on failure, which leads to the result 0 below. An icon without a colour
  // bitmap ends up there as well.
  const int got = parts.hbmColor ? GetObjectW(parts.hbmColor, sizeof bitmap, &bitmap) : 0;
  if (parts.hbmColor) DeleteObject(parts.hbmColor);
  if (parts.hbmMask) DeleteObject(parts.hbmMask);
  // A bitmap that is not square also gives 0, so it can never match a system icon size.
  return got && bitmap.bmWidth == bitmap.bmHeight ? bitmap.bmWidth : 0;
}

// One 32 by 32 image has to serve both icons, so the window must provide a bitmap of each size the
// system asks for.
TEST(MainWindow, SetsTheBigAndTheSmallIconAtTheSystemsSizes) {
  config::WindowConfig config;
  config.title = "Mirzu";
  config::RgbaImage image{32, 32, std::vector<std::uint8_t>(32 * 32 * 4, 0xff)};
  WindowPlan plan;
  plan.config = &config;
  plan.icon = &image;
  NoEvents events;
  auto window = MainWindow::create(plan, 1, events);
  ASSERT_TRUE(window.has_value()) << window.error().reason;
  const auto icon = [&](WPARAM which) {
    return reinterpret_cast<HICON>(SendMessageW(window.value()->handle(), WM_GETICON, which, 0));
  };
  EXPECT_EQ(iconBitmapSide(icon(ICON_BIG)), GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(iconBitmapSide(icon(ICON_SMALL)), GetSystemMetrics(SM_CXSMICON));
  // Guards the test itself: if the two system sizes were equal, one icon used for both could pass
  // the size checks.
  EXPECT_NE(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CXSMICON));
  EXPECT_NE(icon(ICON_BIG), icon(ICON_SMALL));
}

}  // namespace
}  // namespace mirzu::shell::win32

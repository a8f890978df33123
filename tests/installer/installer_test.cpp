// The installer as a user runs it, in a fresh prefix: a silent install puts down the program, a
// Start-menu shortcut with its icon and the uninstall entry, all for this user and without
// administrator rights; the installed program starts and, with no web-view runtime here, shows the
// missing-runtime dialog, and with the runtime's test double installed as the runtime, opens its
// window from its shortcut; neither an install nor an uninstall goes ahead while the program runs;
// a silent uninstall takes all of it away and leaves the user's profile.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "runtime_layout.hpp"
#include "system_probe.hpp"

namespace mirzu::installer_test {
namespace {

namespace fs = std::filesystem;

const std::wstring kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" MIRZU_IDENTIFIER_W;

fs::path installerFile() {
  return fs::path(MIRZU_INSTALLER).make_preferred();
}
// The user's own programs folder, which Windows names FOLDERID_UserProgramFiles (Wine 8 has the
// folder but not the name).
fs::path programFolder() {
  return knownFolder(FOLDERID_LocalAppData) / L"Programs" / L"Mirzu";
}
fs::path program() {
  return programFolder() / L"mirzu.exe";
}
fs::path shortcut() {
  return knownFolder(FOLDERID_Programs) / L"Mirzu.lnk";
}
fs::path profileFolder() {
  return knownFolder(FOLDERID_LocalAppData) / MIRZU_IDENTIFIER_W;
}

bool samePath(const fs::path& a, const fs::path& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The manifest that the installer carries for the system's elevation prompt.
std::string manifestOf(const fs::path& executable) {
  HMODULE module = LoadLibraryExW(executable.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return "";
  std::string text;
  if (HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
    if (HGLOBAL loaded = LoadResource(module, resource))
      text.assign(static_cast<const char*>(LockResource(loaded)), SizeofResource(module, resource));
  }
  FreeLibrary(module);
  return text;
}

class Installer : public ::testing::Test {
 protected:
  // What the user's folders hold before anything is installed (the prefix is fresh), leaving out
  // the scratch folder and the profile, which are not the installer's.
  static void SetUpTestSuite() {
    // Wine starts the desktop's own process when a program first needs it; started now, it does
    // not join the job of an installer below and keep it from ending.
    GetDesktopWindow();
    baseline_ = userFiles();
  }

  // Everything below the two folders an install writes to, the user's local application data
  // (the programs folder is there) and the Start menu. (Wine links some of the user's other
  // folders to the host's home.)
  static std::set<fs::path> userFiles() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const fs::path scratch = fs::path(temp).parent_path();
    std::set<fs::path> files;
    for (const GUID* folder : {&FOLDERID_LocalAppData, &FOLDERID_StartMenu}) {
      const fs::path root = knownFolder(*folder);
      for (const fs::path& file : treeBelow(
               root, {scratch.lexically_relative(root), profileFolder().lexically_relative(root)}))
        files.insert(root / file);
    }
    return files;
  }

  void ensureInstalled() {
    if (userRegistryKeyExists(kUninstallKey)) return;
    const auto code = runToTheEnd(L"\"" + installerFile().wstring() + L"\" /S", 120s);
    ASSERT_TRUE(code.has_value()) << "the installer did not run to its end";
    ASSERT_EQ(*code, 0u) << "the installer failed";
  }

  static inline std::set<fs::path> baseline_;
};

TEST_F(Installer, SilentInstallPutsDownTheProgramShortcutAndUninstallEntry) {
  ensureInstalled();
  EXPECT_TRUE(fs::is_regular_file(program())) << program();
  EXPECT_TRUE(fs::is_regular_file(programFolder() / L"uninstall.exe"));
  // The one program, the uninstaller and the notices: nothing else.
  const std::set<fs::path> installed = treeBelow(programFolder(), {L"licences"});
  EXPECT_EQ(installed, (std::set<fs::path>{L"mirzu.exe", L"uninstall.exe"}));
  EXPECT_TRUE(fs::is_directory(programFolder() / L"licences"));

  const auto link = readShortcut(shortcut());
  ASSERT_TRUE(link.has_value()) << "no readable Start-menu shortcut at " << shortcut();
  EXPECT_TRUE(samePath(link->target, program())) << link->target;
  EXPECT_TRUE(samePath(link->icon, program())) << "the shortcut's icon: " << link->icon;
  EXPECT_EQ(link->iconIndex, 0);

  // Paths are compared as Windows compares them, without regard to case; the rest exactly.
  const struct {
    const wchar_t* name;
    std::wstring value;
    bool isPath;
  } entries[] = {
      {L"DisplayName", L"Mirzu", false},
      {L"DisplayVersion", MIRZU_VERSION_W, false},
      {L"Publisher", L"QuenLo", false},
      {L"DisplayIcon", program().wstring() + L",0", true},
      {L"InstallLocation", programFolder().wstring(), true},
      {L"UninstallString",
       L"\"" + (programFolder() / L"uninstall.exe").wstring() + L"\" _?=" +
           programFolder().wstring(),
       true},
  };
  for (const auto& [name, expected, isPath] : entries) {
    const auto value = userRegistryText(kUninstallKey, name);
    ASSERT_TRUE(value.has_value()) << "the uninstall entry has no " << fs::path(name);
    EXPECT_TRUE(isPath ? samePath(*value, expected) : *value == expected)
        << fs::path(name) << ": " << fs::path(*value) << " instead of " << fs::path(expected);
  }
}

TEST_F(Installer, AsksForNoAdministratorRightsAndWritesNothingMachineWide) {
  ensureInstalled();
  const std::string manifest = manifestOf(installerFile());
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << manifest;
  EXPECT_FALSE(fs::exists(knownFolder(FOLDERID_ProgramFilesX64) / L"Mirzu"));
  HKEY machineEntry = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey.c_str(), 0, KEY_READ, &machineEntry),
            ERROR_SUCCESS);
}

// The program's "Error" dialog, once it shows.
HWND errorDialogOf(const StartedProgram& started) {
  const auto dialog = waitForWindow(started.id(), L"Error", 60s);
  if (!dialog) throw std::runtime_error("the installed program showed no \"Error\" dialog");
  return *dialog;
}

// Presses the dialog's OK and returns the program's exit code.
std::optional<DWORD> dismiss(HWND dialog, StartedProgram& started) {
  const auto ok = childButton(dialog, L"OK");
  if (!ok) throw std::runtime_error("the dialog has no OK button");
  PostMessageW(*ok, BM_CLICK, 0, 0);
  return started.waitExit(30s);
}

TEST_F(Installer, InstalledProgramReachesTheMissingRuntimeDialog) {
  ensureInstalled();
  StartedProgram started(program());
  const HWND dialog = errorDialogOf(started);
  const auto texts = childTexts(dialog);
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::wstring& text) {
    return text.find(L"WebView2 Runtime was not found") != std::wstring::npos;
  })) << "the dialog does not say that the runtime is missing";

  const auto code = dismiss(dialog, started);
  ASSERT_TRUE(code.has_value()) << "the program did not end after the dialog";
  EXPECT_EQ(*code, 0xC0000409u) << "not a fail-fast end";
}

TEST_F(Installer, InstalledProgramStartedFromItsShortcutOpensItsWindowWithTheRuntime) {
  ensureInstalled();
  windows_tests::RuntimeInstall install;
  install.library = fs::path(MIRZU_RUNTIME_DOUBLE).make_preferred().wstring();
  const windows_tests::RuntimeLayout runtime(install);
  ASSERT_TRUE(runtime.ready()) << runtime.problem();
  StartedProgram started(shortcut(), StartedProgram::FromShortcut{});
  const auto window = waitForWindowOfClass(started.id(), L"MirzuMainWindow", 60s);
  ASSERT_TRUE(window.has_value()) << "the installed program showed no window";
  PostMessageW(*window, WM_CLOSE, 0, 0);
  const auto code = started.waitExit(30s);
  ASSERT_TRUE(code.has_value()) << "the program did not end after its window closed";
  EXPECT_EQ(*code, 0u);
}

TEST_F(Installer, InstallingOverTheRunningProgramStopsWithAnError) {
  ensureInstalled();
  StartedProgram started(program());
  const HWND dialog = errorDialogOf(started);
  const auto code = runToTheEnd(L"\"" + installerFile().wstring() + L"\" /S", 120s);
  ASSERT_TRUE(code.has_value()) << "the installer did not run to its end";
  EXPECT_NE(*code, 0u) << "a silent install over the running program reported success";
  EXPECT_TRUE(fs::is_regular_file(program()));
  EXPECT_TRUE(dismiss(dialog, started).has_value());
}

TEST_F(Installer, UninstallWhileTheProgramRunsLeavesTheInstallWhole) {
  ensureInstalled();
  StartedProgram started(program());
  const HWND dialog = errorDialogOf(started);
  const auto uninstall = userRegistryText(kUninstallKey, L"QuietUninstallString");
  ASSERT_TRUE(uninstall.has_value());
  const auto code = runToTheEnd(*uninstall, 120s);
  ASSERT_TRUE(code.has_value()) << "the uninstaller did not end";
  EXPECT_NE(*code, 0u) << "a silent uninstall while the program runs reported success";

  EXPECT_TRUE(fs::is_regular_file(program()));
  EXPECT_TRUE(fs::is_regular_file(programFolder() / L"uninstall.exe"));
  EXPECT_TRUE(fs::is_regular_file(shortcut()));
  EXPECT_TRUE(userRegistryKeyExists(kUninstallKey));
  EXPECT_TRUE(dismiss(dialog, started).has_value());
}

TEST_F(Installer, SilentUninstallRemovesTheInstallAndKeepsTheProfile) {
  ensureInstalled();
  // What the web view keeps for the user, the theme choice among it, outlives the program.
  const fs::path stored = profileFolder() / L"EBWebView/Default/Local Storage/leveldb/000003.log";
  fs::create_directories(stored.parent_path());
  std::ofstream(stored, std::ios::binary) << "quenlo.theme=dark";

  const auto uninstall = userRegistryText(kUninstallKey, L"QuietUninstallString");
  ASSERT_TRUE(uninstall.has_value()) << "the uninstall entry has no QuietUninstallString";
  const auto code = runToTheEnd(*uninstall, 120s);
  ASSERT_TRUE(code.has_value()) << "the uninstaller did not run to its end";
  EXPECT_EQ(*code, 0u);

  EXPECT_FALSE(fs::exists(programFolder())) << programFolder();
  EXPECT_FALSE(fs::exists(shortcut())) << shortcut();
  EXPECT_FALSE(userRegistryKeyExists(kUninstallKey));
  const std::set<fs::path> after = userFiles();
  for (const auto& left : after) {
    EXPECT_TRUE(baseline_.contains(left)) << "the uninstall left " << left;
  }
  EXPECT_EQ(fileText(stored), "quenlo.theme=dark") << "the uninstall touched the profile";
}

}  // namespace
}  // namespace mirzu::installer_test

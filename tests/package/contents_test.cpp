// The Debian package as it ships: what dpkg reads from its control part, and what a desktop finds
// once it is unpacked (the entry, the metainfo, the icons, the notices).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command.hpp"
#include "file_text.hpp"
#include "package_facts.hpp"
#include "unpacked_package.hpp"

namespace mirzu::e2e {
namespace {

namespace fs = std::filesystem;

std::string identifier() {
  return kIdentifier;
}
fs::path sourceDir() {
  return kSourceDir;
}

// Text made up only of blanks, tabs and newlines has no first character to keep and gives "".
// Otherwise both ends count: "  a b\n" has first 2 and last 4, so three characters, "a b", are
// kept.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\n");
  const auto last = text.find_last_not_of(" \t\n");
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// Runs a program that must succeed and returns its output.
std::string outputOf(const std::vector<std::string>& argv) {
  const CommandOutcome outcome = runCommand(argv);
  // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and so fit
  // only void functions. A failed command marks the test as failed, but the caller still gets its
  // output and goes on.
  EXPECT_TRUE(outcome.status.exitedWith(0))
      << argv.front() << ": " << outcome.status.describe() << "\n"
      << outcome.output;
  return outcome.output;
}

// A closing newline adds no empty last element, and empty text gives an empty vector, while blank
// lines in the middle are kept as "".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// "libc6 (>= 2.34), libx11-6" -> {"libc6": "libc6 (>= 2.34)", "libx11-6": "libx11-6"}; each
// alternative of an "a | b" entry counts.
std::map<std::string, std::string> dependsEntries(const std::string& depends) {
  std::map<std::string, std::string> entries;
  // Group 1, the bare package name, becomes the key. An architecture qualifier such as ":any" is
  // matched outside it, so "libfoo:any (>= 1)" is found under "libfoo" while its value keeps the
  // full text. An alternative that does not fit the pattern adds nothing, and a repeated name
  // keeps its last entry.
  static const std::regex entry(R"(\s*([a-z0-9][a-z0-9+.-]+)(:[a-z0-9]+)?\s*(\([^)]*\))?\s*)");
  std::istringstream in(depends);
  for (std::string group; std::getline(in, group, ',');) {
    std::istringstream alternatives(group);
    for (std::string alternative; std::getline(alternatives, alternative, '|');) {
      std::smatch match;
      if (std::regex_match(alternative, match, entry)) entries[match[1]] = trimmed(alternative);
    }
  }
  return entries;
}

// The packages that own a file of this name, as "dpkg-query -S" lists them.
std::set<std::string> packagesOwning(const std::string& fileName) {
  std::set<std::string> owners;
  // runCommand rather than outputOf: a library that no package owns is an answer here, an empty
  // set, and the caller reports it with the library's name.
  for (const std::string& line : lines(runCommand({"dpkg-query", "-S", "*/" + fileName}).output)) {
    // The cut is at ": /", not at the first colon, since a name may carry its architecture.
    // "libc6:amd64, libc6:i386: /lib/x" leaves "libc6:amd64, libc6:i386", whose two names both
    // shorten to "libc6" and become one element of the set.
    const auto colonSpace = line.find(": /");
    if (colonSpace == std::string::npos) continue;
    std::istringstream names(line.substr(0, colonSpace));
    for (std::string name; std::getline(names, name, ',');) {
      name = trimmed(name);
      owners.insert(name.substr(0, name.find(':')));
    }
  }
  return owners;
}

// The shared libraries an ELF file names as NEEDED.
std::vector<std::string> neededLibraries(const fs::path& program) {
  std::vector<std::string> needed;
  static const std::regex line(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
  for (const std::string& text : lines(outputOf({"readelf", "-d", program.string()}))) {
    std::smatch match;
    if (std::regex_search(text, match, line)) needed.push_back(match[1]);
  }
  return needed;
}

TEST(DebianControl, NamesThePackageItsVersionAndArchitecture) {
  const std::string file = kPackageFile;
  EXPECT_EQ(trimmed(outputOf({"dpkg-deb", "-f", file, "Package"})), "mirzu");
  EXPECT_EQ(trimmed(outputOf({"dpkg-deb", "-f", file, "Version"})), kPackageVersion);
  // The expected architecture is asked of the dpkg on the machine running the test, so the package
  // has to be built for that same architecture.
  EXPECT_EQ(trimmed(outputOf({"dpkg-deb", "-f", file, "Architecture"})),
            trimmed(outputOf({"dpkg", "--print-architecture"})));
}

TEST(DebianControl, DependsCoversEveryLibraryTheProgramLinks) {
  std::string depends;
  for (const std::string& line : lines(outputOf({"dpkg-deb", "-I", kPackageFile}))) {
    // dpkg-deb indents the control fields, hence the trim before the prefix test. Matching at
    // position 0 keeps "Pre-Depends:" out, and 8 is the length of "Depends:". The blank left after
    // the colon is taken up by the pattern in dependsEntries.
    if (trimmed(line).rfind("Depends:", 0) == 0) depends = trimmed(line).substr(8);
  }
  ASSERT_FALSE(depends.empty()) << "dpkg-deb -I lists no Depends";
  const auto entries = dependsEntries(depends);

  // Fatal, because entries.at() below would throw on a missing key.
  ASSERT_TRUE(entries.contains("libwebkit2gtk-4.1-0")) << "Depends: " << depends;
  EXPECT_NE(entries.at("libwebkit2gtk-4.1-0").find("(>="), std::string::npos)
      << "WebKitGTK without the version the binary needs: " << entries.at("libwebkit2gtk-4.1-0");

  const UnpackedPackage unpacked;
  // The launcher is linked statically: all the libraries are the program's.
  EXPECT_TRUE(neededLibraries(unpacked.program()).empty());
  const auto needed = neededLibraries(unpacked.privateProgram());
  ASSERT_FALSE(needed.empty()) << "readelf found no NEEDED libraries";
  for (const std::string& library : needed) {
    // Goes from library file to package through the dpkg database of the test machine, so the
    // libraries must be installed there as packages. One owner named in Depends is enough; a
    // library without an owner fails, as any_of over an empty set is false.
    const auto owners = packagesOwning(library);
    const bool listed = std::any_of(owners.begin(), owners.end(),
                                    [&](const auto& name) { return entries.contains(name); });
    EXPECT_TRUE(listed) << library << " (from " << ::testing::PrintToString(owners)
                        << ") is linked but not in Depends: " << depends;
  }
}

// gtest builds a new fixture object for each test, so each TEST_F below unpacks the package into a
// temporary root of its own and shares no files with the others. The paths are only composed here;
// whether something exists at them is for the tests to check.
class UnpackedFiles : public ::testing::Test {
 protected:
  fs::path inRoot(const std::string& relative) const { return unpacked.root() / relative; }
  std::string desktopEntryName() const { return identifier() + ".desktop"; }
  fs::path desktopEntry() const { return inRoot("usr/share/applications/" + desktopEntryName()); }
  fs::path metainfo() const {
    return inRoot("usr/share/metainfo/" + identifier() + ".metainfo.xml");
  }
  fs::path hicolor() const { return inRoot("usr/share/icons/hicolor"); }

  const UnpackedPackage unpacked;
};

// The "=" is part of the prefix, so "Name" matches neither "Name[de]=" nor "GenericName=". The
// first match in the file wins, whichever group it stands in, and a missing key reads the same as
// an empty one.
std::string desktopKey(const std::string& entry, const std::string& key) {
  for (const std::string& line : lines(entry)) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

TEST_F(UnpackedFiles, DesktopEntryValidatesAndNamesTheProgramAndItsIcon) {
  ASSERT_TRUE(fs::is_regular_file(desktopEntry())) << desktopEntry();
  const CommandOutcome validated = runCommand({"desktop-file-validate", desktopEntry().string()});
  EXPECT_TRUE(validated.status.exitedWith(0)) << validated.output;
  // The validator can print warnings and still exit with 0, so the status alone would let them
  // pass.
  EXPECT_EQ(validated.output, "") << "desktop-file-validate has remarks";

  const std::string entry = fileText(desktopEntry());
  const std::string exec = desktopKey(entry, "Exec");
  // Only the first word of Exec is the program: "mirzu %U" leads to usr/bin/mirzu under the
  // unpacked root. With no space in it, find gives npos and substr keeps the whole value.
  const fs::path program = inRoot("usr/bin/" + exec.substr(0, exec.find(' ')));
  EXPECT_EQ(program, unpacked.program()) << "Exec=" << exec;
  EXPECT_EQ(access(program.c_str(), X_OK), 0) << program << " is not an executable";

  const std::string icon = desktopKey(entry, "Icon");
  EXPECT_EQ(icon, identifier());
  EXPECT_TRUE(fs::is_regular_file(hicolor() / "128x128/apps" / (icon + ".png")))
      << "no hicolor icon named " << icon;
}

TEST_F(UnpackedFiles, MetainfoValidatesAndDescribesTheProgram) {
  ASSERT_TRUE(fs::is_regular_file(metainfo())) << metainfo();
  const CommandOutcome validated =
      runCommand({"appstreamcli", "validate", "--pedantic", "--no-net", metainfo().string()});
  EXPECT_TRUE(validated.status.exitedWith(0)) << validated.output;
  // Pedantic remarks do not change the exit status; each is an "<severity>: <id>:<line>: <tag>"
  // line.
  EXPECT_FALSE(std::regex_search(validated.output, std::regex(R"((^|\n)[EWIP]: )")))
      << validated.output;

  const std::string text = fileText(metainfo());
  // The patterns run over the raw text, not a parsed document. "[^<]+" demands some text before
  // the next tag, so an empty element fails, and "[\s\S]*" is used where a match has to cross line
  // ends. The release pattern accepts only the first entry after "<releases>", so the configured
  // version has to head the list.
  const std::vector<std::pair<const char*, std::regex>> parts = {
      {"id", std::regex("<id>" + identifier() + "</id>")},
      {"name", std::regex("<name>Mirzu</name>")},
      {"summary", std::regex("<summary>[^<]+</summary>")},
      {"description", std::regex("<description>\\s*<p>[^<]+</p>")},
      {"licence", std::regex("<project_license>[^<]+</project_license>")},
      {"screenshot",
       std::regex("<screenshot type=\"default\">[\\s\\S]*<image[^>]*>https://[^<]+</image>")},
      {"launchable",
       std::regex("<launchable type=\"desktop-id\">" + desktopEntryName() + "</launchable>")},
      {"newest release",
       std::regex("<releases>\\s*<release version=\"" + std::string(kConfigVersion) +
                  "\" date=\"\\d{4}-\\d{2}-\\d{2}\">")},
  };
  for (const auto& [part, pattern] : parts) {
    EXPECT_TRUE(std::regex_search(text, pattern)) << "the metainfo lacks its " << part;
  }
}

// A PNG's width, from its header chunk.
int pngWidth(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A PNG starts with an 8-byte signature, then the header chunk's length and type, 4 bytes each,
  // which puts the width at byte 16, high byte first: 0, 0, 1, 0 is 256. The zeros set here make a
  // missing or empty file come out as width 0, which matches no expected size.
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  return (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
}

TEST_F(UnpackedFiles, HoldsTheIconSetAtEverySizeOfIcons) {
  // "128x128.png" belongs in hicolor's 128x128 folder, "128x128@2x.png" in 128x128@2.
  static const std::regex name(R"((\d+)x(\d+)(@(\d+)x)?\.png)");
  int icons = 0;
  for (const auto& source : fs::directory_iterator(sourceDir() / "icons")) {
    std::smatch match;
    const std::string fileName = source.path().filename().string();
    if (!std::regex_match(fileName, match, name)) continue;
    ++icons;
    const int side = std::stoi(match[1]);
    const int scale = match[4].matched ? std::stoi(match[4]) : 1;
    const std::string folder =
        match[1].str() + "x" + match[2].str() + (match[4].matched ? "@" + match[4].str() : "");
    const fs::path installed = hicolor() / folder / "apps" / (identifier() + ".png");
    ASSERT_TRUE(fs::is_regular_file(installed)) << fileName << " is not at " << installed;
    EXPECT_EQ(fileText(installed), fileText(source.path())) << installed;
    EXPECT_EQ(pngWidth(installed), side * scale) << installed;
  }
  // Without this count the test would pass when the loop matched no file at all.
  EXPECT_GT(icons, 0) << "no sized PNG in icons/";
}

// The images of an icon file as (side, PNG stream) pairs, read from its directory: 6 header bytes,
// then 16 per image with the width first (0 for 256), the size at 8 and the offset at 12.
std::vector<std::pair<int, std::string>> iconGroupImages(const fs::path& file) {
  const std::string bytes = fileText(file);
  // Reads through at(), so a file cut short inside its directory throws, which gtest reports as a
  // failure, rather than reading past the end.
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes.at(at)); };
  const auto le32 = [&](std::size_t at) {
    return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 |
           static_cast<unsigned>(byte(at + 3)) << 24;
  };
  std::vector<std::pair<int, std::string>> images;
  const int count = byte(4) | byte(5) << 8;
  for (int i = 0; i < count; ++i) {
    // Image 0 has its entry at byte 6, with its size at 14 and its offset at 18; image 1 starts at
    // byte 22.
    const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
    const int side = byte(entry) == 0 ? 256 : byte(entry);
    images.emplace_back(side, bytes.substr(le32(entry + 12), le32(entry + 8)));
  }
  return images;
}

TEST_F(UnpackedFiles, HoldsEveryHicolorSizeAMenuOrDockAsksFor) {
  // hicolor's folder, and the picture's side in pixels.
  const std::vector<std::pair<std::string, int>> sizes = {
      {"16x16", 16}, {"24x24", 24},    {"32x32", 32},    {"48x48", 48},
      {"64x64", 64}, {"128x128", 128}, {"256x256", 256}, {"128x128@2", 256},
  };
  for (const auto& [folder, side] : sizes) {
    const fs::path installed = hicolor() / folder / "apps" / (identifier() + ".png");
    ASSERT_TRUE(fs::is_regular_file(installed)) << "no " << folder << " icon: " << installed;
    EXPECT_EQ(pngWidth(installed), side) << installed;
  }
}

TEST_F(UnpackedFiles, IconsAreTheImagesOfTheExecutablesIconGroup) {
  const auto images = iconGroupImages(sourceDir() / "icons/icon.ico");
  // Fatal, since an empty group would leave the loop below with nothing to compare.
  ASSERT_EQ(images.size(), 6u) << "the icon group has 16, 24, 32, 48, 64 and 256";
  for (const auto& [side, png] : images) {
    const std::string folder = std::to_string(side) + "x" + std::to_string(side);
    const fs::path installed = hicolor() / folder / "apps" / (identifier() + ".png");
    EXPECT_EQ(fileText(installed), png)
        << installed << " is not the group's " << folder << " image";
  }
}

TEST_F(UnpackedFiles, ChangelogAndManPageAreThoseOfThisVersion) {
  const fs::path changelog = inRoot("usr/share/doc/mirzu/changelog.gz");
  ASSERT_TRUE(fs::is_regular_file(changelog));
  const std::string text = outputOf({"gzip", "-dc", changelog.string()});
  // The first line of a Debian changelog is its newest entry, so it must carry the package's
  // version. The man page further down is held to kConfigVersion instead.
  EXPECT_EQ(text.substr(0, text.find('\n')),
            std::string("mirzu (") + kPackageVersion + ") unstable; urgency=medium");
  EXPECT_TRUE(std::regex_search(
      text, std::regex(
                R"(\n -- [^<\n]+ <[^@>\s]+@[^>\s]+>  \w{3}, \d{2} \w{3} \d{4} [\d:]{8} \+0000\n)")))
      << text;

  const fs::path manPage = inRoot("usr/share/man/man1/mirzu.1.gz");
  ASSERT_TRUE(fs::is_regular_file(manPage));
  const std::string page = outputOf({"gzip", "-dc", manPage.string()});
  // The closing quote is part of the search, so a configured 1.2 is not satisfied by "Mirzu
  // 1.2.3".
  EXPECT_NE(page.find(std::string("\"Mirzu ") + kConfigVersion + "\""), std::string::npos) << page;
  for (const char* section :
       {".SH NAME", ".SH SYNOPSIS", ".SH OPTIONS", ".SH FILES", ".SH EXIT STATUS"}) {
    EXPECT_NE(page.find(section), std::string::npos) << "the man page has no " << section;
  }
  EXPECT_NE(page.find(identifier()), std::string::npos) << "the man page names no profile folder";
}

TEST_F(UnpackedFiles, HoldsOnlyTheProgramItsDesktopFilesAndNotices) {
  // The lintian overrides say why what lintian reports is so (packaging/linux).
  const std::vector<std::string> allowed = {
      "usr/bin/mirzu",
      "usr/" + std::string(kInstalledProgram),
      "usr/share/applications/",
      "usr/share/metainfo/",
      "usr/share/icons/hicolor/",
      "usr/share/doc/mirzu/",
      "usr/share/man/man1/mirzu.1.gz",
      "usr/share/lintian/overrides/mirzu",
  };
  for (const auto& entry : fs::recursive_directory_iterator(unpacked.root())) {
    // Folders are passed over and only what lies in them is judged, as parents such as "usr/share"
    // match no entry of the list.
    if (entry.is_directory()) continue;
    const std::string relative = fs::relative(entry.path(), unpacked.root()).string();
    const bool expected = std::any_of(allowed.begin(), allowed.end(), [&](const auto& prefix) {
      return relative.rfind(prefix, 0) == 0;
    });
    EXPECT_TRUE(expected) << relative << " does not belong in the package";
  }
  // The typefaces' licence asks that its text travel with every copy of the fonts.
  const fs::path notices = inRoot("usr/share/doc/mirzu");
  EXPECT_TRUE(fs::is_regular_file(notices / "copyright"));
  for (const char* licence : {"OFL-Inter.txt", "OFL-JetBrainsMono.txt", "OFL-Newsreader.txt"}) {
    EXPECT_EQ(fileText(notices / licence), fileText(sourceDir() / "web/fonts" / licence))
        << licence;
  }
}

}  // namespace
}  // namespace mirzu::e2e

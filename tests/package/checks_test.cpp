// The Debian package against Debian's own checkers: lintian finds no error or warning in it, and
// hardening-check finds its program built with every hardening flag, and its launcher with every
// one that a statically linked program can show (the rest read from the launcher itself). Each
// checker is first shown a case it must reject, so a check that stopped finding anything would not
// pass unnoticed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command.hpp"
#include "file_text.hpp"
#include "package_facts.hpp"
#include "temp_dir.hpp"
#include "unpacked_package.hpp"

namespace mirzu::e2e {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

std::string run(const std::vector<std::string>& argv) {
  const CommandOutcome outcome = runCommand(argv, 120s);
  EXPECT_TRUE(outcome.status.exitedWith(0))
      << argv.front() << ": " << outcome.status.describe() << "\n"
      << outcome.output;
  return outcome.output;
}

// lintian's tags as "<severity>: <tag>" lines ("E: mirzu: no-changelog ..."), every severity
// shown, pedantic and experimental ones included.
struct LintianReport {
  std::vector<std::string> tags;     // every tag line
  std::vector<std::string> failing;  // the errors and warnings among them
  std::string output;
};

LintianReport lintian(const fs::path& package) {
  const CommandOutcome outcome = runCommand({"lintian", "-EvIL", "+pedantic", "--color", "never",
                                             "--tag-display-limit", "0", package.string()},
                                            240s);
  LintianReport report{{}, {}, outcome.output};
  static const std::regex tag(R"(^([EWIPXCO]): \S+: \S+.*$)");
  for (const std::string& line : lines(outcome.output)) {
    if (!std::regex_match(line, tag)) continue;
    report.tags.push_back(line);
    if (line[0] == 'E' || line[0] == 'W') report.failing.push_back(line);
  }
  return report;
}

// The package with its Maintainer field cut to a bare name, as a package without a contact has it.
fs::path packageWithoutContact(const fs::path& folder) {
  const fs::path tree = folder / "tree";
  run({"dpkg-deb", "-R", kPackageFile, tree.string()});
  const fs::path control = tree / "DEBIAN/control";
  std::ifstream in(control);
  std::ostringstream edited;
  for (std::string line; std::getline(in, line);) {
    edited << (line.rfind("Maintainer:", 0) == 0 ? "Maintainer: QuenLo" : line) << "\n";
  }
  in.close();
  std::ofstream(control, std::ios::trunc) << edited.str();
  fs::path broken = folder / "broken.deb";
  run({"dpkg-deb", "--root-owner-group", "-b", tree.string(), broken.string()});
  return broken;
}

TEST(Lintian, ReportsAMaintainerWithoutContactAsAnError) {
  TempDir folder;
  const LintianReport report = lintian(packageWithoutContact(folder.path()));
  bool found = false;
  for (const std::string& line : report.failing) {
    if (line.find("E: mirzu: malformed-contact Maintainer QuenLo") == 0) found = true;
  }
  EXPECT_TRUE(found) << "lintian did not report the missing contact:\n" << report.output;
}

TEST(Lintian, FindsNoErrorOrWarningInThePackage) {
  const LintianReport report = lintian(kPackageFile);
  EXPECT_TRUE(report.failing.empty()) << report.output;
  // Info, pedantic and experimental tags do not fail the package, but each one is either fixed or
  // overridden with its reason, so none is expected either.
  EXPECT_TRUE(report.tags.empty()) << report.output;
}

// The hardening features that hardening-check (devscripts) reports missing from a program: its
// lines "<feature>: yes" or "<feature>: no, ...", for the features Debian's build flags give.
std::set<std::string> missingHardening(const fs::path& program) {
  const CommandOutcome outcome = runCommand({"hardening-check", program.string()});
  static const std::vector<std::string> features = {"Position Independent Executable",
                                                    "Stack protected", "Fortify Source functions",
                                                    "Read-only relocations", "Immediate binding"};
  std::set<std::string> missing(features.begin(), features.end());
  for (const std::string& line : lines(outcome.output)) {
    for (const std::string& feature : features) {
      if (line.find(feature + ": yes") != std::string::npos) missing.erase(feature);
    }
  }
  return missing;
}

TEST(Hardening, CheckReportsEveryFeatureMissingFromAnUnhardenedProgram) {
  const std::set<std::string> missing = missingHardening(MIRZU_UNHARDENED_FIXTURE);
  EXPECT_EQ(missing, (std::set<std::string>{"Position Independent Executable", "Stack protected",
                                            "Fortify Source functions", "Read-only relocations",
                                            "Immediate binding"}));
}

TEST(Hardening, PackagedProgramHasEveryFeature) {
  const UnpackedPackage unpacked;
  const std::set<std::string> missing = missingHardening(unpacked.privateProgram());
  EXPECT_TRUE(missing.empty())
      << ::testing::PrintToString(missing) << "\n"
      << runCommand({"hardening-check", unpacked.privateProgram().string()}).output;
}

// The launcher is linked statically, so that nothing is loaded before its first instruction.
// hardening-check judges a program by what it imports from the C library and by the headers the
// system's loader reads, so of a static one it can judge only read-only relocations and immediate
// binding. The rest is read from the launcher directly:
// - position independence: hardening-check takes a PHDR header, which only a program with an
//   interpreter has, as the mark of an executable; readelf names the file's type itself;
// - the stack protector: hardening-check looks for an imported __stack_chk_fail, and a static
//   program imports nothing; the launcher's own main, in the unstripped file that the package's
//   is stripped from, takes the canary and calls __stack_chk_fail;
// - fortification is not checked: every buffer size in the launcher is known where it is used, so
//   _FORTIFY_SOURCE (on its compile lines as on every optimised target's, cmake/hardening.cmake)
//   leaves no checked call to find, linked statically or not.
std::set<std::string> missingStaticHardening(const fs::path& program, const fs::path& unstripped) {
  std::set<std::string> missing;
  const std::string checked = runCommand({"hardening-check", program.string()}).output;
  for (const std::string feature : {"Read-only relocations", "Immediate binding"}) {
    if (checked.find(feature + ": yes") == std::string::npos) missing.insert(feature);
  }
  const std::string header = run({"readelf", "-hW", program.string()});
  if (!std::regex_search(header, std::regex(R"(Type:\s+DYN \(Position-Independent Executable)")))
    missing.insert("Position Independent Executable");
  const std::string main =
      run({"objdump", "-d", "--no-show-raw-insn", "--disassemble=main", unstripped.string()});
  if (main.find("%fs:0x28") == std::string::npos ||
      main.find("<__stack_chk_fail>") == std::string::npos)
    missing.insert("Stack protected");
  return missing;
}

// A program file's section, as bytes.
std::string sectionOf(const fs::path& program, const std::string& section) {
  const TempDir folder;
  const fs::path out = folder.path() / "section";
  run({"objcopy", "--dump-section", section + "=" + out.string(), program.string(),
       (folder.path() / "copy").string()});
  return fileText(out);
}

TEST(Hardening, StaticCheckReportsEveryFeatureMissingFromAnUnhardenedStaticProgram) {
  const std::set<std::string> missing =
      missingStaticHardening(MIRZU_UNHARDENED_STATIC_FIXTURE, MIRZU_UNHARDENED_STATIC_FIXTURE);
  EXPECT_EQ(missing, (std::set<std::string>{"Position Independent Executable", "Stack protected",
                                            "Read-only relocations", "Immediate binding"}));
}

TEST(Hardening, PackagedLauncherIsStaticWithEveryFeatureItCanShow) {
  const UnpackedPackage unpacked;
  const fs::path launcher = unpacked.program();
  const std::string headers = run({"readelf", "-lW", launcher.string()});
  EXPECT_EQ(headers.find("INTERP"), std::string::npos) << "the launcher has an interpreter";
  EXPECT_EQ(run({"readelf", "-dW", launcher.string()}).find("(NEEDED)"), std::string::npos)
      << "the launcher names a shared library";

  // The unstripped file is the one the package's was stripped from: the same code.
  EXPECT_EQ(sectionOf(launcher, ".text"), sectionOf(MIRZU_INSTALLED_LAUNCHER_UNSTRIPPED, ".text"))
      << "the package's launcher is not the build's " << MIRZU_INSTALLED_LAUNCHER_UNSTRIPPED;
  const std::set<std::string> missing =
      missingStaticHardening(launcher, MIRZU_INSTALLED_LAUNCHER_UNSTRIPPED);
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing) << "\n"
                               << runCommand({"hardening-check", launcher.string()}).output;
}

}  // namespace
}  // namespace mirzu::e2e

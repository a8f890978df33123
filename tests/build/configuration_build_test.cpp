// Editing build.frontendDist or bundle.icon in the configuration changes what the build does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so a missing output shows up as a failed
// search in the test.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary stream closes at the end of the statement, so the bytes are written out before a
// later command reads the file.
void writeFile(const fs::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Changes the first match only. Text that is not found records a failure and comes back unchanged,
// so a reworded configuration cannot pass unnoticed.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

struct CommandRun {
  int status = -1;
  std::string output;
};

// The command goes through the shell, with standard error merged into the output. The status is
// the raw value from pclose, 0 only for a clean exit with code 0, and stays -1 when the pipe
// cannot be opened.
CommandRun run(const std::string& command) {
  CommandRun result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) result.output += buffer.data();
  result.status = pclose(pipe);
  return result;
}

// CMake wraps a message's lines at a width, so where a break falls depends on the paths in it.
std::string withBreaksJoined(std::string_view text) {
  std::string joined;
  // Each run of blanks becomes one space and leading ones vanish: "a\n  b" turns into "a b".
  for (const char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\t';
    if (!space)
      joined += c;
    else if (!joined.empty() && joined.back() != ' ')
      joined += ' ';
  }
  return joined;
}

// The quotes keep a path with spaces one argument in the shell.
std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// The project's sources without build trees, installed packages or front-end output; the copy
// uses the original's installed front-end packages.
class ProjectCopy {
 public:
  ProjectCopy()
      : root_(fs::temp_directory_path() / ("mirzu-build-test-" + std::to_string(getpid()))) {
    const fs::path source = MIRZU_PROJECT_ROOT;
    // Clears what an earlier process with the same id may have left, since copy_file fails on a
    // file that exists.
    fs::remove_all(root_);
    copyTree(source, root_, true);
    // The copy comes first: it creates the web folder the link goes into and leaves node_modules
    // out, so the name is free.
    fs::create_directory_symlink(source / "web" / "node_modules", root_ / "web" / "node_modules");
  }
  // Removes the link itself, not the packages it points to.
  ~ProjectCopy() { fs::remove_all(root_); }

  const fs::path& root() const { return root_; }
  fs::path configFile() const { return root_ / "src" / "config" / "mirzu.config.json"; }

  CommandRun configure(const fs::path& buildDir) const {
    return run(std::string("'") + MIRZU_CMAKE + "' -S " + quoted(root_) + " -B " +
               quoted(buildDir) + " -DCMAKE_BUILD_TYPE=Release");
  }
  CommandRun build(const fs::path& buildDir, const std::string& targets) const {
    return run(std::string("'") + MIRZU_CMAKE + "' --build " + quoted(buildDir) + " --target " +
               targets);
  }

 private:
  static void copyTree(const fs::path& from, const fs::path& to, bool top) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
      const std::string name = entry.path().filename().string();
      // Names starting with "build" are skipped at the top level only, so a deeper folder such as
      // tests/build is still copied.
      if (name == ".git" || name == "node_modules" || name == "dist" ||
          (top && name.starts_with("build"))) {
        continue;
      }
      if (entry.is_directory()) {
        copyTree(entry.path(), to / name, false);
      } else if (entry.is_regular_file()) {
        fs::copy_file(entry.path(), to / name);
      }
    }
  }

  fs::path root_;
};

TEST(ConfigurationBuild, TheFrontEndFolderAndTheIconComeFromTheConfiguration) {
  ProjectCopy project;
  // Another output folder, and another icon file as the executable's icon.
  const std::string otherIcon = std::string("\0\0\1\0\1\0", 6) + "another icon file";
  writeFile(project.root() / "icons" / "other.ico", otherIcon);
  std::string config = readFile(project.configFile());
  config = replaced(config, "\"frontendDist\": \"../dist\"", "\"frontendDist\": \"../web-out\"");
  config = replaced(config, "\"icons/icon.ico\"", "\"icons/other.ico\"");
  writeFile(project.configFile(), config);

  // The build tree lies inside the copy and is removed along with it.
  const fs::path buildDir = project.root() / "build";
  const CommandRun configured = project.configure(buildDir);
  ASSERT_EQ(configured.status, 0) << configured.output;
  const CommandRun built = project.build(buildDir, "mirzu_packed_assets mirzu_icon_groups");
  ASSERT_EQ(built.status, 0) << built.output;

  // Vite wrote into the configured folder, and the packer read from it.
  EXPECT_TRUE(fs::exists(project.root() / "src" / "web-out" / "index.html"));
  // The copy leaves out every "dist", so one found here would have been written by this build.
  EXPECT_FALSE(fs::exists(project.root() / "src" / "dist"));
  const std::string packed =
      readFile(buildDir / "src" / "assets" / "generated" / "embedded_assets.cpp");
  EXPECT_NE(packed.find("\"/index.html\""), std::string::npos);

  // The icon group holds the configured file's bytes: "another" is 0x61 0x6e 0x6f ...
  const std::string groups = readFile(buildDir / "src" / "platform" / "embedded_icon_groups.cpp");
  EXPECT_NE(groups.find("0x00,0x00,0x01,0x00,0x01,0x00,0x61,0x6e,0x6f,0x74,0x68,0x65,0x72"),
            std::string::npos)
      << groups.substr(0, 400);
}

TEST(ConfigurationBuild, RefusesAFrontEndFolderThatIsNotOneOfItsOwn) {
  ProjectCopy project;
  const std::string original = readFile(project.configFile());
  // Vite empties the folder first: the project root or the sources must never be it.
  for (const char* folder : {"../..", "..", "../../web", "../../../elsewhere"}) {
    SCOPED_TRACE(folder);
    // Each round starts from the original text, since after one replacement "../dist" would no
    // longer be there to find. Folders are taken from src/config: "../.." is the project root,
    // ".." is src, "../../web" the front-end sources, and the last lies outside the project.
    writeFile(project.configFile(), replaced(original, "\"frontendDist\": \"../dist\"",
                                             std::string("\"frontendDist\": \"") + folder + "\""));
    const CommandRun configured = project.configure(project.root() / "build-refused");
    EXPECT_NE(configured.status, 0);
    // The message must name the setting and the folder, so a configure step that failed for some
    // other reason does not pass.
    EXPECT_NE(withBreaksJoined(configured.output)
                  .find("build.frontendDist: \"" + std::string(folder) + "\""),
              std::string::npos)
        << configured.output;
  }
  // The front-end sources must have outlasted all four attempts.
  EXPECT_TRUE(fs::exists(project.root() / "web" / "index.html"));
}

}  // namespace

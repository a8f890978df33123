// The build-time check of the configuration file: a file that does not fit the record stops the
// build with a message naming the key.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace mirzu::config {
namespace {

// Reads the whole file in binary mode, so the bytes reach the test unchanged. A file that cannot
// be opened gives an empty string rather than an error; the edits made through replaced() then
// fail because their search text is not found.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct GeneratorRun {
  // Stays -1 when the generator could not be started or did not exit normally. An exit code lies
  // between 0 and 255, so -1 cannot be mistaken for one.
  int status = -1;
  std::string output;
};

// Runs the generator on the given configuration text, checking only (no output file).
GeneratorRun runGenerator(const std::string& configText) {
  // The process id keeps test processes running at the same time out of each other's folder. Runs
  // within one process follow one another and use the same path again.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("mirzu-config-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "mirzu.config.json";
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before the generator is started to read it.
  std::ofstream(file, std::ios::binary) << configText;

  // The single quotes keep paths with spaces together as one argument. The pipe carries standard
  // output only, so 2>&1 is needed for messages on standard error to end up in run.output.
  const std::string command = std::string("'") + MIRZU_NODE + "' '" + MIRZU_CONFIG_GENERATOR +
                              "' --config '" + file.string() + "' --project-root '" +
                              MIRZU_PROJECT_ROOT + "' --package-name mirzu 2>&1";
  GeneratorRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  // fgets takes at most 511 characters at a time, so a longer line arrives in pieces that are
  // joined again by appending. Reading on to the end also keeps the generator from blocking on a
  // full pipe before pclose waits for it.
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.output += buffer.data();
  const int status = pclose(pipe);
  // pclose returns a wait status, not the exit code: on Linux an exit with 1 arrives as 256 and
  // WEXITSTATUS turns it back into 1. An end by signal has no exit code and is reported as -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::filesystem::remove_all(folder);
  return run;
}

// Changes only the first occurrence and works on its own copy, so the caller's text stays as it
// was. Search text that is not found fails the test, since otherwise an unedited configuration
// would be checked under the name of the edit. EXPECT is used because ASSERT cannot return from a
// function with a result.
std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ConfigGenerator, AcceptsTheProjectsConfiguration) {
  const GeneratorRun run = runGenerator(readFile(MIRZU_CONFIG_FILE));
  EXPECT_EQ(run.status, 0) << run.output;
  // Standard error is part of the output, so even a warning beside exit code 0 fails here.
  EXPECT_EQ(run.output, "");
}

TEST(ConfigGenerator, AcceptsLimitsThatLeaveRoom) {
  const std::string base = readFile(MIRZU_CONFIG_FILE);
  // Each limit is set to exactly the value it is compared with: maxWidth 1100 against width 1100,
  // and minHeight and maxHeight both 700 against height 700. This pins the comparisons as
  // inclusive; only a value beyond the limit is an error.
  std::string limits = replaced(base, "\"maxWidth\": null", "\"maxWidth\": 1100");
  limits = replaced(limits, "\"maxHeight\": null", "\"maxHeight\": 700");
  limits = replaced(limits, "\"minHeight\": 480.0", "\"minHeight\": 700");
  // Equal names in different objects, and strings that look like keys, are no repeats.
  limits = replaced(limits, "\"title\": \"Mirzu\",", "\"title\": \"label, \\\"label\\\": {\",");
  const GeneratorRun run = runGenerator(limits);
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(ConfigGenerator, StopsOnAFileThatDoesNotFitTheRecord) {
  struct Case {
    // The message is a fragment looked up anywhere in the output, so a case may give just its
    // start, such as "identifier:", where the rest does not matter.
    std::string_view from, to, message;
  };
  // Each case makes one edit and expects the path of the offending value, with list positions
  // counted from 0: bundle.icon[3] is the fourth icon. The two low maxWidth cases differ on
  // purpose: 700 is below both minWidth 760 and width 1100, and the message names minWidth, while
  // 900 passes minWidth and is stopped by width.
  const Case cases[] = {
      {"\"productName\": \"Mirzu\",", "\"productName\": \"Mirzu\", \"extra\": 1,",
       "configuration: unknown key \"extra\""},
      {"\"title\": \"Mirzu\",", "\"title\": \"Mirzu\", \"tittle\": \"x\",",
       "app.windows[0]: unknown key \"tittle\""},
      {"\"title\": \"Mirzu\",", "", "app.windows[0]: missing key \"title\""},
      {"\"width\": 1100.0", "\"width\": \"1100\"", "app.windows[0].width: expected a number"},
      {"\"width\": 1100.0", "\"width\": -5", "app.windows[0].width: expected a positive size"},
      {"\"center\": true", "\"center\": 1", "app.windows[0].center: expected true or false"},
      {"\"minWidth\": 760.0", "\"minWidth\": \"760\"",
       "app.windows[0].minWidth: expected a number"},
      {"\"theme\": null", "\"theme\": \"blue\"", "app.windows[0].theme: expected one of"},
      {"\"#dcd6c6\"", "\"#dcd6c\"", "app.windows[0].backgroundColor: expected a colour"},
      {"\"version\": \"0.1.0\"", "\"version\": \"0.1\"",
       "version: \"0.1\" is not a semantic version"},
      {"\"version\": \"0.1.0\"", "\"version\": 1", "version: expected a string"},
      {"\"dev.quenlo.mirzu\"", "\"dev.quenlo\"", "identifier: \"dev.quenlo\" is not three"},
      {"\"dev.quenlo.mirzu\"", "\"dev.quenlo.mirzu/../x\"", "identifier:"},
      {"\"dev.quenlo.mirzu\"", "\"Dev.Quenlo.Mirzu\"", "identifier:"},
      {"\"http://localhost:1420/\"", "\"localhost 1420\"",
       "build.devUrl: \"localhost 1420\" is not a URL"},
      {"\"http://localhost:1420/\"", "\"ftp://localhost/\"",
       "build.devUrl: expected an http address"},
      {"'self'; style-src", "'self';\\nstyle-src",
       "app.security.csp: expected a policy on one line"},
      {"\"freezePrototype\": false", "\"freezePrototype\": \"no\"",
       "app.security.freezePrototype: expected true or false"},
      {"\"icons/icon.ico\"", "\"icons/missing.ico\"",
       "bundle.icon[3]: no file \"icons/missing.ico\""},
      {"\"label\": \"main\"", "\"label\": \"\"", "app.windows[0].label: labels must be unique"},
      // Sizes that contradict each other, with the path and both values.
      {"\"minWidth\": 760.0", "\"minWidth\": 1200",
       "app.windows[0].minWidth: 1200 is above width 1100"},
      {"\"minHeight\": 480.0", "\"minHeight\": 701.5",
       "app.windows[0].minHeight: 701.5 is above height 700"},
      {"\"maxWidth\": null", "\"maxWidth\": 700",
       "app.windows[0].maxWidth: 700 is below minWidth 760"},
      {"\"maxHeight\": null", "\"maxHeight\": 400",
       "app.windows[0].maxHeight: 400 is below minHeight 480"},
      {"\"maxWidth\": null", "\"maxWidth\": 900",
       "app.windows[0].maxWidth: 900 is below width 1100"},
      // A key given twice, wherever it stands: JSON.parse would keep the last without a word.
      {"\"security\": {", "\"windows\": 3, \"security\": {", "app.windows: given twice, [ {"},
      {"\"title\": \"Mirzu\",", "\"title\": \"Mirzu\", \"title\": \"Other\",",
       "app.windows[0].title: given twice, \"Mirzu\" and then \"Other\""},
      {"\"version\": \"0.1.0\",", "\"version\": \"0.1.0\", \"version\": \"0.2.0\",",
       "version: given twice, \"0.1.0\" and then \"0.2.0\""},
      {"\"devCsp\": null", "\"devCsp\": null, \"devCsp\": null",
       "app.security.devCsp: given twice, null and then null"},
      {"{", "[", "not readable as JSON"},
  };
  const std::string base = readFile(MIRZU_CONFIG_FILE);
  for (const Case& c : cases) {
    // Every case starts again from the unedited base, so one edit cannot hide or cause the message
    // of another.
    const GeneratorRun run = runGenerator(replaced(base, c.from, c.to));
    // Exactly 1 is required, which tells a reported refusal from a crash (-1) or from a shell that
    // could not find the program (127).
    EXPECT_EQ(run.status, 1) << c.to;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.to << "\n" << run.output;
  }
}

}  // namespace
}  // namespace mirzu::config

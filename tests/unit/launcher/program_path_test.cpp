// Where the launcher finds its program: its own folder, the place's leading "../" steps, and the
// places and buffers it refuses.
#include "launcher/program_path.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace mirzu::launcher {
namespace {

// One row of the table. A success row gives `program` and leaves `error` at its default, which the
// test then never looks at; a refusal row passes std::nullopt for `program` so as to reach
// `error`.
struct PathCase {
  const char* name;
  const char* launcher;
  const char* place;
  std::optional<std::string> program;            // the result, when there is one
  PathErrorCode error = PathErrorCode::TooLong;  // otherwise
};

class ProgramPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(ProgramPath, IsReadFromTheLaunchersOwnFolder) {
  const PathCase& given = GetParam();
  std::array<char, 256> out{};
  const auto path = programPath(given.launcher, given.place, out);
  // The row decides the branch, not the result: a path given where a refusal is due stops at the
  // ASSERT below, with that path in the message.
  if (given.program.has_value()) {
    ASSERT_TRUE(path.has_value()) << path.error().text;
    EXPECT_EQ(*path, *given.program);
    EXPECT_EQ(out[path->size()], '\0') << "execve needs the path terminated";
  } else {
    ASSERT_FALSE(path.has_value()) << "gave " << *path;
    EXPECT_EQ(path.error().code, given.error) << path.error().text;
    EXPECT_NE(std::string(path.error().text), "");
  }
}

// The place is applied to the launcher's folder, one folder up for each leading "../". From
// /opt/bin, "../../mirzu-program" goes by /opt to the root and gives "/mirzu-program" with a
// single slash. From /usr/bin a third step has no folder left and is refused, where a kernel
// lookup would stay at the root. "../" counts at the front alone, so "libexec/../../mirzu" is
// refused too. The " (deleted)" ending goes away with the launcher's file name.
INSTANTIATE_TEST_SUITE_P(
    Places, ProgramPath,
    ::testing::Values(
        PathCase{"BesideTheLauncher", "/work/build/mirzu", "mirzu-program",
                 "/work/build/mirzu-program"},
        PathCase{"InThePackagesLibexec", "/usr/bin/mirzu", "../libexec/mirzu/mirzu",
                 "/usr/libexec/mirzu/mirzu"},
        PathCase{"FromALauncherInTheRoot", "/mirzu", "mirzu-program", "/mirzu-program"},
        PathCase{"UpToTheRoot", "/opt/bin/mirzu", "../../mirzu-program", "/mirzu-program"},
        // What /proc/self/exe names when the launcher's file was replaced while it ran.
        PathCase{"FromADeletedLauncher", "/usr/bin/mirzu (deleted)", "../libexec/mirzu/mirzu",
                 "/usr/libexec/mirzu/mirzu"},
        PathCase{"AboveTheRoot", "/usr/bin/mirzu", "../../../mirzu", std::nullopt,
                 PathErrorCode::AboveTheRoot},
        PathCase{"FromARelativeLauncher", "build/mirzu", "mirzu-program", std::nullopt,
                 PathErrorCode::LauncherNotAbsolute},
        PathCase{"FromNoLauncherPath", "", "mirzu-program", std::nullopt,
                 PathErrorCode::LauncherNotAbsolute},
        PathCase{"AbsolutePlace", "/usr/bin/mirzu", "/usr/libexec/mirzu/mirzu", std::nullopt,
                 PathErrorCode::PlaceNotRelative},
        PathCase{"EmptyPlace", "/usr/bin/mirzu", "", std::nullopt, PathErrorCode::PlaceNotRelative},
        PathCase{"PlaceOfFoldersAlone", "/usr/bin/mirzu", "../", std::nullopt,
                 PathErrorCode::PlaceNotRelative},
        PathCase{"PlaceClimbingInside", "/usr/bin/mirzu", "libexec/../../mirzu", std::nullopt,
                 PathErrorCode::PlaceNotRelative},
        PathCase{"PlaceWithADotStep", "/usr/bin/mirzu", "./mirzu-program", std::nullopt,
                 PathErrorCode::PlaceNotRelative},
        PathCase{"PlaceWithAnEmptyStep", "/usr/bin/mirzu", "../libexec//mirzu", std::nullopt,
                 PathErrorCode::PlaceNotRelative},
        PathCase{"PlaceEndingInAFolder", "/usr/bin/mirzu", "../libexec/mirzu/", std::nullopt,
                 PathErrorCode::PlaceNotRelative}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected path has 24 characters. A buffer of 25 bytes holds it with its terminator and must
// be enough; the array itself is larger, so the limit tested is the span's.
TEST(ProgramPathBuffer, TakesAPathThatJustFitsAndRefusesOneByteLess) {
  const std::string_view expected = "/usr/libexec/mirzu/mirzu";
  std::array<char, 64> out{};
  const auto fits = programPath("/usr/bin/mirzu", "../libexec/mirzu/mirzu",
                                std::span(out).first(expected.size() + 1));
  ASSERT_TRUE(fits.has_value()) << fits.error().text;
  EXPECT_EQ(*fits, expected);
  // With 24 bytes the characters alone would fit but the terminator would not, so the call must
  // refuse rather than give a path cut short or unterminated.
  const auto tooLong = programPath("/usr/bin/mirzu", "../libexec/mirzu/mirzu",
                                   std::span(out).first(expected.size()));
  ASSERT_FALSE(tooLong.has_value());
  EXPECT_EQ(tooLong.error().code, PathErrorCode::TooLong);
}

}  // namespace
}  // namespace mirzu::launcher

// The real program given an option it does not know: it says so on
// standard error and ends with exit code 2 before any window opens, after
// Qt has taken the options that are Qt's.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QTemporaryDir>

#include "ProgramFixture.h"

namespace {

using namespace program_run;

TEST(CommandLineRunTest, AnUnknownOptionIsToldOnStandardErrorWithExitCodeTwo) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const std::string output = temp.filePath("output.txt").toStdString();
  struct Case {
    std::vector<std::string> args;
    std::string unknown;
  };
  const Case cases[] = {
      {{"-rf.wav", "a.wav"}, "-rf.wav"},
      // Qt's own options, with their values, are Qt's.
      {{"-style", "fusion", "-reverse", "--device=x.wav"}, "--device=x.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unknown);
    std::vector<std::string> argv{SONELKA_PROGRAM};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    WriteFile(output, "");
    Child program(argv, EnvironmentWith({"QT_QPA_PLATFORM=offscreen", LeakCheckOptions()}), output);
    const std::optional<int> status = program.WaitForExit();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(*status)) << ReadFile(output);
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    // Qt may have said something before (about XDG_RUNTIME_DIR, say).
    const std::string told = "\n" + ReadFile(output);
    EXPECT_TRUE(told.ends_with("\nsonelka: unbekannte Option „" + c.unknown +
                               "“\n„sonelka --help“ liefert weitere Informationen.\n"))
        << told;
  }
}

}  // namespace

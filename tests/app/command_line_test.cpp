/*
 * Calls the command line functions directly, with no window and no Qt application.
 * AnswerInfoOptions sees the whole argument list first and either answers help or version with an
 * exit code or gives none. What remains is split at the first double dash by OptionsEnd and sorted
 * into files and an unknown option by ReadArguments. Output goes to a stream the caller passes in,
 * so the tests read it back from temporary files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "sonelka/Version.h"

namespace {

// No code means the program should go on and start; the expected output is then empty.
struct Answer {
  std::optional<int> code;
  std::string out;
};

// Puts the program's name in front, as argv[0], so callers list only the arguments.
Answer Ask(std::vector<const char*> args) {
  args.insert(args.begin(), "sonelka");
  std::FILE* out = std::tmpfile();
  Answer answer{sonelka::AnswerInfoOptions(static_cast<int>(args.size()), args.data(), out), ""};
  // A stream just written to must be repositioned before it is read.
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) answer.out += static_cast<char>(c);
  std::fclose(out);
  return answer;
}

TEST(CommandLine, HelpAndVersionAnswerAndEverythingElseIsLeftToTheProgram) {
  const std::string version = "Sonelka " + std::string(build_info::kVersion) + "\n";
  // Taken from the program itself and then used as the expected text for -h, so the checks below
  // pin its content.
  const std::string help = Ask({"--help"}).out;
  ASSERT_EQ(help.rfind("Aufruf: sonelka", 0), 0u) << help;
  EXPECT_NE(help.find("--version"), std::string::npos);
  EXPECT_NE(help.find("~/.config/sonelka/"), std::string::npos);
  struct Case {
    std::vector<const char*> args;
    std::optional<int> code;
    std::string out;
  };
  const Case cases[] = {
      {{}, std::nullopt, ""},
      {{"--version"}, 0, version},
      {{"-h"}, 0, help},
      {{"a.wav", "--version", "b.m3u"}, 0, version},
      {{"--version", "--help"}, 0, version},  // the first counts
      {{"a.wav", "b.m3u"}, std::nullopt, ""},
      {{"-style", "fusion", "--unknown"}, std::nullopt, ""},  // Qt's, or someone else's
      {{"--", "--version"}, std::nullopt, ""},                // a file of that name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Answer answer = Ask(c.args);
    EXPECT_EQ(answer.code, c.code);
    EXPECT_EQ(answer.out, c.out);
  }
}

// What is left after Qt has taken its own options (the real program's run
// shows that Qt does): files in order, bytes as given, and the first
// unknown option.
TEST(CommandLine, DoubleDashEndsTheOptionsAndAnUnknownOneIsRefused) {
  struct Case {
    std::vector<const char*> args;
    std::vector<std::string> files;
    std::string unknown;
  };
  // The lone byte E9 is not valid UTF-8 and must come through unchanged; a single dash counts as a
  // file.
  const Case cases[] = {
      {{"a.wav", "caf\xE9.wav", "-", "b.m3u8"}, {"a.wav", "caf\xE9.wav", "-", "b.m3u8"}, ""},
      {{"-rf.wav", "--device=x.wav", "a.wav"}, {"a.wav"}, "-rf.wav"},
      {{"a.wav", "--", "-rf.wav", "--", "--help"}, {"a.wav", "-rf.wav", "--", "--help"}, ""},
      {{"--x", "--", "-y"}, {"-y"}, "--x"},
      {{"--"}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::vector<const char*> argv = c.args;
    argv.insert(argv.begin(), "sonelka");
    const int argc = static_cast<int>(argv.size());
    // For a.wav, --, -rf.wav the double dash is argv[2]: before holds a.wav, after starts at
    // argv[3].
    const int end = sonelka::OptionsEnd(argc, argv.data());
    const std::vector<std::string> before(argv.begin() + 1, argv.begin() + end);
    // Without a double dash end can be argc, and end + 1 would point past the vector; min leaves
    // after empty.
    const std::vector<std::string> after(argv.begin() + std::min(end + 1, argc), argv.end());
    const sonelka::ProgramArguments read = sonelka::ReadArguments(before, after);
    EXPECT_EQ(read.Files, c.files);
    EXPECT_EQ(read.Unknown, c.unknown);
  }
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(sonelka::RefuseOption("-rf.wav", err), 2);
  std::rewind(err);
  std::string told;
  for (int c; (c = std::fgetc(err)) != EOF;) told += static_cast<char>(c);
  std::fclose(err);
  EXPECT_EQ(told,
            "sonelka: unbekannte Option „-rf.wav“\n„sonelka --help“ liefert weitere "
            "Informationen.\n");
}

}  // namespace

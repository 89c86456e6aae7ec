#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "sonelka/Version.h"

namespace {

struct Answer {
  std::optional<int> code;
  std::string out;
};

Answer Ask(std::vector<const char*> args) {
  args.insert(args.begin(), "sonelka");
  std::FILE* out = std::tmpfile();
  Answer answer{sonelka::AnswerInfoOptions(static_cast<int>(args.size()), args.data(), out), ""};
  std::rewind(out);
  for (int c; (c = std::fgetc(out)) != EOF;) answer.out += static_cast<char>(c);
  std::fclose(out);
  return answer;
}

TEST(CommandLine, HelpAndVersionAnswerAndEverythingElseIsLeftToTheProgram) {
  const std::string version = "Sonelka " + std::string(build_info::kVersion) + "\n";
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

}  // namespace

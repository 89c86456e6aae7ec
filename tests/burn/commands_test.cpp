// The burners' command lines: argument lists, the files in order, nothing
// that a file's name could turn into an option.
#include "burn/Commands.h"

#include <gtest/gtest.h>

namespace burn {
namespace {

using Args = std::vector<std::string>;

// Program and arguments stay separate, and the sheet's path comes last, after the options.
TEST(CommandsTest, Cdrdao) {
  EXPECT_EQ(ScanbusCommand().Program, "cdrdao");
  EXPECT_EQ(ScanbusCommand().Arguments, Args{"scanbus"});
  // The path with a blank stays one list element and needs no quotes.
  const Command simulate = CdrdaoCommand(Mode::Simulate, "/dev/sr0", "/tmp/x y/disc.toc");
  EXPECT_EQ(simulate.Program, "cdrdao");
  EXPECT_EQ(simulate.Arguments,
            (Args{"simulate", "--device", "/dev/sr0", "--eject", "/tmp/x y/disc.toc"}));
  EXPECT_EQ(CdrdaoCommand(Mode::Write, "ATA:1,0,0", "/t/disc.toc").Arguments,
            (Args{"write", "--device", "ATA:1,0,0", "--eject", "/t/disc.toc"}));
  // Read back at once: the disc stays in the drive.
  EXPECT_EQ(CdrdaoCommand(Mode::Write, "/dev/sr0", "/t/disc.toc", false).Arguments,
            (Args{"write", "--device", "/dev/sr0", "/t/disc.toc"}));
  // An empty device is refused before any command is built, and so is a sheet path whose leading
  // dash would make it read as an option.
  EXPECT_THROW(CdrdaoCommand(Mode::Write, "", "/t/disc.toc"), std::invalid_argument);
  EXPECT_THROW(CdrdaoCommand(Mode::Write, "/dev/sr0", "-disc.toc"), std::invalid_argument);
}

// Each fallback gets its own option first and then the files in playlist order.
TEST(CommandsTest, FallbacksInOrderWithTheirAudioProjectOption) {
  ASSERT_EQ(Fallbacks().size(), 3u);
  // Blanks, quotes and a dash after the folder pass through unchanged, because every argument
  // still begins with a slash.
  const Args files{"/m/01 a.wav", "/m/-b.wav", "/m/\"c\".wav"};
  const std::pair<const char*, const char*> expected[] = {
      {"k3b", "--audiocd"}, {"brasero", "--audio"}, {"xfburn", "--audio-composition"}};
  for (std::size_t i = 0; i < 3; ++i) {
    const Command command = FallbackCommand(Fallbacks()[i], files);
    EXPECT_EQ(command.Program, expected[i].first);
    Args arguments{expected[i].second};
    arguments.insert(arguments.end(), files.begin(), files.end());
    EXPECT_EQ(command.Arguments, arguments);
    // The same dash at the very start of a path is refused for all three programs.
    EXPECT_THROW(FallbackCommand(Fallbacks()[i], {"-rf.wav"}), std::invalid_argument);
  }
  EXPECT_EQ(Fallbacks()[1].Package, "brasero");
  // A program outside the known three has no audio option to put first, so it is refused.
  EXPECT_THROW(FallbackCommand({"cdrecord", "x", "x"}, files), std::invalid_argument);
}

}  // namespace
}  // namespace burn

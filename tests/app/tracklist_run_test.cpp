// The real program given a playlist file on its command line, as "Open
// with" in a file manager starts it: the list's titles are added in order
// and play as added.
#include "PlayerRun.h"

using namespace player_run;

TEST_F(PlayerRunTest, APlaylistGivenOnTheCommandLineIsAddedAndPlaysInItsOrder) {
  WriteFile(music_ + "/list.m3u8", "#EXTM3U\nc.wav\na.wav\n");
  ASSERT_TRUE(StartProgram({music_ + "/list.m3u8"})) << ProgramOutput();
  // The list is read in the background: Start is pressed until the sound
  // card is opened, which only a title being played does.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!Exists(sound_) && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(Click(kStartButton));
  }

  const std::vector<Piece> heard = WaitForPieces(3);
  ASSERT_GE(heard.size(), 3u) << ProgramOutput();
  EXPECT_EQ(heard[0], (Piece{kTitles[2].id, 0, Frames(kTitles[2]), 0}));
  EXPECT_EQ(heard[1], (Piece{kTitles[0].id, 0, Frames(kTitles[0]), 0}));
  EXPECT_EQ(heard[2].id, kTitles[2].id) << "the list does not start again";
  // A polite close while the list plays.
  program_->Signal(SIGTERM);
  const std::optional<int> status = program_->WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ProgramOutput();
}

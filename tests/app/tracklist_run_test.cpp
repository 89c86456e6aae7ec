// The real program given a playlist file on its command line, as "Open
// with" in a file manager starts it: the list's titles are added in order
// and play as added; so do files whose names are not UTF-8 or begin with a
// dash.
#include <unistd.h>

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

// Files as users' disks name them: a Latin-1 name (not UTF-8) and, after
// "--", a name that begins with a dash, relative to the current folder.
TEST_F(PlayerRunTest, OddlyNamedFilesOnTheCommandLinePlayInTheirOrder) {
  // QTemporaryDir cannot remove a name it cannot reach: this one goes by its bytes.
  struct Removed {
    std::string path;
    ~Removed() { ::unlink(path.c_str()); }
  } latin1{music_ + "/caf\xE9.wav"};
  WriteFile(latin1.path, ReadFile(music_ + "/b.wav"));
  WriteFile(music_ + "/-c.wav", ReadFile(music_ + "/c.wav"));
  const std::string cwd = QDir::currentPath().toStdString();
  ASSERT_EQ(::chdir(music_.c_str()), 0);
  const bool started = StartProgram({latin1.path, "--", "-c.wav"});
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  ASSERT_TRUE(started) << ProgramOutput();
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!Exists(sound_) && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(Click(kStartButton));
  }

  const std::vector<Piece> heard = WaitForPieces(3);
  ASSERT_GE(heard.size(), 3u) << ProgramOutput();
  EXPECT_EQ(heard[0], (Piece{kTitles[1].id, 0, Frames(kTitles[1]), 0}));
  EXPECT_EQ(heard[1], (Piece{kTitles[2].id, 0, Frames(kTitles[2]), 0}));
  EXPECT_EQ(heard[2].id, kTitles[1].id) << "the list does not start again";
  program_->Signal(SIGTERM);
  const std::optional<int> status = program_->WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ProgramOutput();
}

// The real program previews the transition between two titles into SDL's
// disk driver, operated as a person would: the entry clicked, Ctrl+T. What
// the sound card received is the disc's stretch around the track boundary.
#include "PlayerRun.h"

using namespace player_run;

namespace {

// Whole sectors (9 s), so the first title needs no padding on the disc.
constexpr std::size_t kTitleFrames = 9 * kRate;
constexpr std::size_t kPreviewFrames = 8 * kRate;
constexpr std::size_t kPauseFrames = 2 * kRate;
inline Spot PlaylistRow(int row) { return {264 + 40, 168 + 2 + 13 * row + 6}; }

}  // namespace

TEST_F(PlayerRunTest, CtrlTPlaysTheEndOfOneTitleThePauseAndTheStartOfTheNext) {
  WriteFile(music_ + "/x.wav", WavOf(TitleSamples(4, kTitleFrames)));
  WriteFile(music_ + "/y.wav", WavOf(TitleSamples(5, kTitleFrames)));
  WriteFile(music_ + "/list.m3u8", "#EXTM3U\nx.wav\ny.wav\n");
  ASSERT_TRUE(StartProgram({music_ + "/list.m3u8"})) << ProgramOutput();
  // The list is read in the background: the second entry is chosen and
  // Ctrl+T pressed until the sound card is opened. A second Ctrl+T would end
  // the preview, so each press is given ample time to open it first.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!Exists(sound_) && std::chrono::steady_clock::now() < deadline) {
    ASSERT_TRUE(Click(PlaylistRow(1)));
    ASSERT_TRUE(Tool({"xdotool", "key", "ctrl+t"}));
    const auto opened = std::chrono::steady_clock::now() + 10s;
    while (!Exists(sound_) && std::chrono::steady_clock::now() < opened) {
      std::this_thread::sleep_for(100ms);
    }
  }

  // Until the second title's part is whole, as a sound card plays it.
  std::vector<Piece> heard;
  while (std::chrono::steady_clock::now() < deadline) {
    heard = Pieces(ReadSamples(sound_));
    if (heard.size() > 2 || (heard.size() == 2 && heard[1].frames >= kPreviewFrames)) break;
    std::this_thread::sleep_for(200ms);
  }
  ASSERT_EQ(heard.size(), 2u) << ProgramOutput();
  EXPECT_EQ(heard[0], (Piece{4, kTitleFrames - kPreviewFrames, kPreviewFrames, 0}));
  EXPECT_EQ(heard[1], (Piece{5, 0, kPreviewFrames, 0}));
  EXPECT_EQ(heard[1].silenceBefore, kPauseFrames);
  program_->Signal(SIGTERM);
  const std::optional<int> status = program_->WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << ProgramOutput();
}

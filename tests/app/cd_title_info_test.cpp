// Each playlist entry learns its title's length and format in the
// background; titles that are not CD audio, or that the reader refuses, or
// that a disc cannot take as they stand, are marked and say why.
#include "cd_fixture.h"

namespace cd {
namespace {

constexpr std::int64_t kSecond = 75;  // CD frames

struct TitleCase {
  const char* name;
  Format format;
  std::int64_t dataBytes;
  std::int64_t fileBytes;   // -1: as the header says
  const char* description;  // the tooltip's line under the path
  bool marked;
  std::int64_t cdFrames;  // what the title takes on a CD; 0 when refused
};

constexpr Format kMono8{22050, 8, 1};
constexpr Format kDat{48000, 16, 2};
constexpr Format kMono16{44100, 16, 1};

const TitleCase kTitles[] = {
    {"cd.wav", kCdAudio, 205 * 176400, -1, "3:25, 44.100 Hz, 16 Bit, Stereo", false, 205 * kSecond},
    // A burner pads the last frame: four bytes more take a whole frame.
    // Marked: shorter than the 4 seconds a track must last.
    {"padded.wav", kCdAudio, 10 * 2352 + 4, -1, "0:01, 44.100 Hz, 16 Bit, Stereo", true, 11},
    {"mono8.wav", kMono8, 2 * 22050, -1, "0:02, Kein CD-Audio-Format: 22.050 Hz, 8 Bit, Mono", true,
     2 * kSecond},
    // 1.5 s at 48 kHz are 112.5 frames, rounded up.
    {"dat.wav", kDat, 72000 * 4, -1, "0:02, Kein CD-Audio-Format: 48.000 Hz, 16 Bit, Stereo", true,
     113},
    {"mono16.wav", kMono16, 44100 * 2, -1, "0:01, Kein CD-Audio-Format: 44.100 Hz, 16 Bit, Mono",
     true, kSecond},
    {"74min.wav", kCdAudio, 74 * 60 * 176400, -1, "74:00, 44.100 Hz, 16 Bit, Stereo", false,
     74 * 60 * kSecond},
    // Marked: after the titles above it ends past 80 minutes.
    {"74min1.wav", kCdAudio, (74 * 60 + 1) * 176400, -1, "74:01, 44.100 Hz, 16 Bit, Stereo", true,
     (74 * 60 + 1) * kSecond},
    // The header promises more sound than the file holds.
    {"cut.wav", kCdAudio, 100 * 2352, 44 + 50 * 2352, "Keine gültige WAV-Datei", true, 0},
};

TEST_F(CdWindowTest, EveryTitleTellsItsLengthAndFormatOrWhyItIsMarked) {
  for (const TitleCase& c : kTitles) WriteTitle(c.name, c.format, c.dataBytes, c.fileBytes);
  WriteText("text.wav", "Dies ist keine Wave-Datei.");
  TForm1& form = Open();
  for (const TitleCase& c : kTitles) Add(c.name);
  Add("text.wav");

  ASSERT_TRUE(WaitForReads());
  for (int row = 0; row < static_cast<int>(std::size(kTitles)); ++row) {
    const TitleCase& c = kTitles[row];
    SCOPED_TRACE(c.name);
    // The entry itself stays the bare path the program opens.
    EXPECT_EQ(Entries()[row], Music(c.name));
    EXPECT_EQ(ToolTipOf(row), Music(c.name) + '\n' + c.description);
    EXPECT_EQ(EntryMarked(row), c.marked);
    EXPECT_EQ(form.Playlist().InfoOf(form.ListBox1->item(row)).CdFrames, c.cdFrames);
  }
  const int text = form.ListBox1->count() - 1;
  EXPECT_EQ(ToolTipOf(text), Music("text.wav") + "\nKeine gültige WAV-Datei");
  EXPECT_TRUE(EntryMarked(text));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(CdWindowTest, AnEntryIsReadInTheBackgroundAndShowsItsPathMeanwhile) {
  WriteCdTitle("a.wav", 75);
  Open();
  Add("a.wav");
  // Nothing was delivered yet: the result comes through the event loop.
  EXPECT_EQ(ToolTipOf(0), Music("a.wav") + "\n…");
  EXPECT_FALSE(EntryMarked(0));
  ASSERT_TRUE(WaitForReads());
  EXPECT_EQ(ToolTipOf(0), Music("a.wav") + "\n0:01, 44.100 Hz, 16 Bit, Stereo");
}

TEST(TitleInfo, AFileThatCannotBeOpenedSaysWhy) {
  const sonelka::TitleInfo info = sonelka::ReadTitleInfo("/nonexistent/gone.wav");
  EXPECT_EQ(info.State, sonelka::TitleInfo::Reading::Refused);
  EXPECT_EQ(info.Reason.rfind("Datei /nonexistent/gone.wav kann nicht geöffnet werden", 0), 0u)
      << info.Reason;
  EXPECT_TRUE(sonelka::IsMarked(info));
}

}  // namespace
}  // namespace cd

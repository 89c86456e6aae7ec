// The label right of "Abspielliste": the playlist's total against a 74- or
// an 80-minute CD, kept up to date through Add, Del and Del All.
#include "cd_fixture.h"

namespace cd {
namespace {

constexpr std::int64_t kMinute = 60 * 75;  // CD frames

TEST_F(CdWindowTest, TheTotalFollowsAddDelAndDelAll) {
  // Gapless, so that only the two seconds before the first track come on top.
  WriteCdTitle("30min.wav", 30 * kMinute - 150);
  WriteCdTitle("44min.wav", 44 * kMinute);
  WriteCdTitle("1frame.wav", 1);
  WriteCdTitle("6min.wav", 6 * kMinute - 1);
  WriteCdTitle("1min.wav", kMinute);
  TForm1& form = Open();
  form.Playlist().SetPause(disc::Pause::None);
  EXPECT_EQ(TotalText(), "0:00 / 74:00");

  struct Step {
    const char* add;  // or nullptr: delete the last entry
    const char* total;
    bool marked;
  };
  const Step steps[] = {
      {"30min.wav", "30:00 / 74:00", false},
      {"44min.wav", "74:00 / 74:00", false},  // exactly full: still the shorter disc
      // One frame over 74 minutes moves to the longer disc; used time is
      // rounded up, so the list never reads as fitting.
      {"1frame.wav", "74:01 / 80:00", false},
      {"6min.wav", "80:00 / 80:00", false},  // exactly full
      {"1min.wav", "81:00 / 80:00", true},
      {nullptr, "80:00 / 80:00", false},
      {nullptr, "74:01 / 80:00", false},
      {nullptr, "74:00 / 74:00", false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.add ? step.add : "Del");
    if (step.add) {
      Add(step.add);
      ASSERT_TRUE(WaitForReads());
    } else {
      SelectEntry(form.ListBox1->count() - 1);
      form.DelButton->click();  // no read needed
    }
    EXPECT_EQ(TotalText(), step.total);
    EXPECT_EQ(TotalMarked(), step.marked);
  }
  // The same two titles with the burners' pause between them no longer fit.
  form.Playlist().SetPause(disc::Pause::TwoSeconds);
  EXPECT_EQ(TotalText(), "74:02 / 80:00");
  form.Playlist().SetPause(disc::Pause::None);

  Add("1min.wav");
  Add("1min.wav");
  ASSERT_TRUE(WaitForReads());
  EXPECT_EQ(TotalText(), "76:00 / 80:00");
  form.DelAllButton->click();
  EXPECT_EQ(TotalText(), "0:00 / 74:00");
  EXPECT_FALSE(TotalMarked());
}

TEST_F(CdWindowTest, TheTotalsToolTipGivesFramesWhatIsLeftThePauseAndTheFindings) {
  WriteCdTitle("a.wav", 61 * kMinute + 25 * 75 + 1);  // 61:25 and one frame
  WriteTitle("bad.wav", kCdAudio, 0, 20);             // refused: no length, keeps its place
  WriteCdTitle("b.wav", 15 * kMinute);
  TForm1& form = Open();
  Add("a.wav");
  Add("bad.wav");
  ASSERT_TRUE(WaitForReads());
  // Lead-in, a, the pause before the refused title.
  EXPECT_EQ(TotalText(), "61:30 / 74:00");
  EXPECT_EQ(form.CdTotalLabel->toolTip(),
            "Gesamt: 61:30 (276.676 Frames)\n"
            "Frei auf 74 Minuten: 12:30 (56.324 Frames)\n"
            "Frei auf 80 Minuten: 18:30 (83.324 Frames)\n"
            "Pause zwischen Titeln: 2 Sekunden\n"
            "Ohne Länge: 1 Titel\n"
            "Keine gültige WAV-Datei: Titel 2");

  Add("b.wav");
  ASSERT_TRUE(WaitForReads());
  EXPECT_EQ(TotalText(), "76:32 / 80:00");
  EXPECT_EQ(form.CdTotalLabel->toolTip(),
            "Gesamt: 76:32 (344.326 Frames)\n"
            "Zu lang für 74 Minuten: 2:32 (11.326 Frames)\n"
            "Frei auf 80 Minuten: 3:28 (15.674 Frames)\n"
            "Pause zwischen Titeln: 2 Sekunden\n"
            "Ohne Länge: 1 Titel\n"
            "Keine gültige WAV-Datei: Titel 2");
}

TEST_F(CdWindowTest, EachTrackTellsItsStartAndWhyABurnerWouldRefuseIt) {
  WriteCdTitle("long.wav", 79 * kMinute + 50 * 75);
  WriteCdTitle("short.wav", 3 * 75);
  WriteCdTitle("last.wav", 10 * 75);
  TForm1& form = Open();
  for (const char* name : {"long.wav", "short.wav", "last.wav"}) Add(name);
  ASSERT_TRUE(WaitForReads());
  EXPECT_EQ(FullToolTipOf(0),
            Music("long.wav") +
                "\n79:50, 44.100 Hz, 16 Bit, Stereo\nTitel 1, Beginn auf der CD: 00:02:00");
  EXPECT_EQ(FullToolTipOf(1), Music("short.wav") +
                                  "\n0:03, 44.100 Hz, 16 Bit, Stereo\nTitel 2, Beginn auf der CD: "
                                  "79:54:00\nKürzer als 4 Sekunden: 00:03:00");
  EXPECT_EQ(FullToolTipOf(2), Music("last.wav") +
                                  "\n0:10, 44.100 Hz, 16 Bit, Stereo\nTitel 3, Beginn auf der CD: "
                                  "79:59:00\nEndet nach 80 Minuten: bei 80:09:00");
  EXPECT_EQ(std::vector<bool>({EntryMarked(0), EntryMarked(1), EntryMarked(2)}),
            std::vector<bool>({false, true, true}));
  // Moved to the front, the short title opens the disc.
  form.MoveEntry(1, 0);
  EXPECT_TRUE(FullToolTipOf(0).contains("Titel 1, Beginn auf der CD: 00:02:00"));
  EXPECT_TRUE(form.CdTotalLabel->toolTip().contains("\nKürzer als 4 Sekunden: Titel 1\n"));
}

TEST_F(CdWindowTest, TheLabelSitsRightOfAbspiellisteUpToThePlaylistsEdge) {
  TForm1& form = Open();
  const QRect label = form.CdTotalLabel->geometry();
  EXPECT_EQ(label.left(), 330);
  EXPECT_EQ(label.top(), form.Label4->y());
  EXPECT_EQ(label.right(), form.ListBox1->geometry().right());
  EXPECT_GT(label.left(), form.Label4->geometry().right());
}

}  // namespace
}  // namespace cd

// The label right of "Abspielliste": the playlist's total against a 74- or
// an 80-minute CD, kept up to date through Add, Del and Del All.
#include "cd_fixture.h"

namespace cd {
namespace {

constexpr std::int64_t kMinute = 60 * 75;  // CD frames

TEST_F(CdWindowTest, TheTotalFollowsAddDelAndDelAll) {
  WriteCdTitle("30min.wav", 30 * kMinute);
  WriteCdTitle("44min.wav", 44 * kMinute);
  WriteCdTitle("1frame.wav", 1);
  WriteCdTitle("6min.wav", 6 * kMinute - 1);
  WriteCdTitle("1min.wav", kMinute);
  TForm1& form = Open();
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
      form.DelButton->click();  // no read needed: the total changes at once
    }
    EXPECT_EQ(TotalText(), step.total);
    EXPECT_EQ(TotalMarked(), step.marked);
  }

  Add("1min.wav");
  Add("1min.wav");
  ASSERT_TRUE(WaitForReads());
  EXPECT_EQ(TotalText(), "76:00 / 80:00");
  form.DelAllButton->click();
  EXPECT_EQ(TotalText(), "0:00 / 74:00");
  EXPECT_FALSE(TotalMarked());
}

TEST_F(CdWindowTest, TheTotalsToolTipGivesFramesAndWhatIsLeftOnEitherDisc) {
  WriteCdTitle("a.wav", 61 * kMinute + 25 * 75 + 1);  // 61:25 and one frame
  WriteTitle("bad.wav", kCdAudio, 0, 20);             // refused: not counted
  WriteCdTitle("b.wav", 15 * kMinute);
  TForm1& form = Open();
  Add("a.wav");
  Add("bad.wav");
  ASSERT_TRUE(WaitForReads());
  EXPECT_EQ(TotalText(), "61:26 / 74:00");
  EXPECT_EQ(form.CdTotalLabel->toolTip(),
            "Gesamt: 61:26 (276.376 Frames)\n"
            "Frei auf 74 Minuten: 12:34 (56.624 Frames)\n"
            "Frei auf 80 Minuten: 18:34 (83.624 Frames)\n"
            "Ohne Länge: 1 Titel");

  Add("b.wav");
  ASSERT_TRUE(WaitForReads());
  EXPECT_EQ(TotalText(), "76:26 / 80:00");
  EXPECT_EQ(form.CdTotalLabel->toolTip(),
            "Gesamt: 76:26 (343.876 Frames)\n"
            "Zu lang für 74 Minuten: 2:26 (10.876 Frames)\n"
            "Frei auf 80 Minuten: 3:34 (16.124 Frames)\n"
            "Ohne Länge: 1 Titel");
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

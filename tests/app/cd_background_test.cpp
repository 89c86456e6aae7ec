// Headers are read off the main thread: a title that takes long to read
// holds up neither the window nor the other titles, and its result is
// dropped when its entry was deleted meanwhile. Repeated entries are told
// apart.
#include <future>

#include "cd_fixture.h"

namespace cd {
namespace {

// Reads every title as the program does, except "slow.wav", whose read
// waits until the test opens the gate.
class SlowReadTest : public CdWindowTest {
 protected:
  void SetUp() override {
    CdWindowTest::SetUp();
    WriteCdTitle("slow.wav", 10 * 75);
    WriteCdTitle("a.wav", 60 * 75);
    WriteCdTitle("b.wav", 120 * 75);
    Open();
    std::shared_future<void> gate = gate_.get_future().share();
    form_->Playlist().SetReader([gate](const std::string& path) {
      if (path.ends_with("/slow.wav")) gate.wait();
      return sonelka::ReadTitleInfo(path);
    });
  }
  void TearDown() override {
    OpenGate();  // the window waits for its reads when it closes
    CdWindowTest::TearDown();
  }
  void OpenGate() {
    if (!std::exchange(gateOpen_, true)) gate_.set_value();
  }

 private:
  std::promise<void> gate_;
  bool gateOpen_ = false;
};

TEST_F(SlowReadTest, ASlowTitleHoldsUpNeitherTheWindowNorTheOthers) {
  Add("slow.wav");
  Add("a.wav");
  Add("b.wav");
  sonelka::PlaylistInfo& info = form_->Playlist();
  ASSERT_TRUE(QTest::qWaitFor([&] { return info.Total().Pending == 1; }, 30000));
  EXPECT_EQ(ToolTipOf(0), Music("slow.wav") + "\n…");
  // Lead-in, pauses and the known titles.
  EXPECT_EQ(TotalText(), "3:06 / 74:00");

  // The window takes input while the read hangs.
  SelectEntry(1);
  QTest::keyClick(form_->ListBox1, Qt::Key_Delete);
  EXPECT_EQ(Entries(), QStringList({Music("slow.wav"), Music("b.wav")}));
  EXPECT_EQ(TotalText(), "2:04 / 74:00");

  OpenGate();
  ASSERT_TRUE(WaitForReads());
  EXPECT_EQ(ToolTipOf(0), Music("slow.wav") + "\n0:10, 44.100 Hz, 16 Bit, Stereo");
  EXPECT_EQ(TotalText(), "2:14 / 74:00");
}

TEST_F(SlowReadTest, AResultForADeletedEntryIsDropped) {
  Add("slow.wav");
  Add("a.wav");
  sonelka::PlaylistInfo& info = form_->Playlist();
  ASSERT_TRUE(QTest::qWaitFor([&] { return info.Total().Pending == 1; }, 30000));
  SelectEntry(0);
  form_->DelButton->click();
  // The same file again: a new entry, read anew, not the deleted one's.
  Add("slow.wav");
  OpenGate();
  ASSERT_TRUE(WaitForReads());
  QCoreApplication::processEvents();  // anything still queued
  EXPECT_EQ(Entries(), QStringList({Music("a.wav"), Music("slow.wav")}));
  EXPECT_EQ(TotalText(), "1:14 / 74:00");
  EXPECT_EQ(info.Total().Pending, 0);
}

TEST_F(CdWindowTest, RepeatedEntriesCountEachAndGoOneByOne) {
  WriteCdTitle("a.wav", 60 * 75);
  TForm1& form = Open();
  for (int i = 0; i < 3; ++i) Add("a.wav");
  ASSERT_TRUE(WaitForReads());
  EXPECT_EQ(TotalText(), "3:06 / 74:00");
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(ToolTipOf(row), Music("a.wav") + "\n1:00, 44.100 Hz, 16 Bit, Stereo");
  }
  SelectEntry(1);
  form.DelButton->click();
  EXPECT_EQ(TotalText(), "2:04 / 74:00");
}

TEST_F(CdWindowTest, ClosingTheWindowWhileTitlesAreReadIsClean) {
  for (int i = 0; i < 20; ++i) WriteCdTitle(QString("t%1.wav").arg(i), 75);
  Open();
  for (int i = 0; i < 20; ++i) Add(QString("t%1.wav").arg(i));
  form_.reset();  // reads under way: their results must not reach the gone window
  QCoreApplication::processEvents();
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace cd

// The playlist played end to end on the manual output: order, wrap, Next,
// Pause and Stop, deleting entries, and the volume bar. The mixed output is
// compared with the titles' samples, which come through bit-exact at full
// level.
#include <cstdio>

#include "PlayerFixture.h"

using namespace player;

TEST_F(PlayerTest, OneTitleRepeatsFromItsBeginningInANewSetUpEachTime) {
  MakeTitle("a.wav", 0.4);
  TForm1& form = StartList({"a.wav"});
  EXPECT_FALSE(form.WeiterButton->isEnabled());
  std::shared_ptr<TDSoundThread> firstThread = DSoundComponent->Thread.lock();
  Play(0.5);
  std::weak_ptr<TDSoundThread> first = firstThread;
  firstThread.reset();
  Play(2.5);
  ASSERT_TRUE(Playing());
  EXPECT_NE(DSoundComponent->Thread.lock(), first.lock()) << "the set-up was not renewed";
  EXPECT_EQ(form.CurrentIndex, 0);
  const auto heard = Heard();
  ASSERT_GE(heard.size(), 4u);
  for (std::size_t i = 0; i + 1 < heard.size(); ++i) EXPECT_EQ(heard[i], Whole("a.wav")) << i;
}

TEST_F(PlayerTest, TitlesPlayInOrderAndTheFirstFollowsTheLast) {
  MakeTitle("a.wav", 1.5);
  MakeTitle("b.wav", 0.7);
  MakeTitle("c.wav", 2.3);  // longer than the buffer: refilled while it plays
  TForm1& form = StartList({"a.wav", "b.wav", "c.wav"});
  std::vector<int> rows;
  for (int i = 0; i < 80 && rows.size() < 4; ++i) {
    Play(0.1);
    if (rows.empty() || rows.back() != form.ListBox1->currentRow()) {
      rows.push_back(form.ListBox1->currentRow());
    }
  }
  Play(2.0);
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 0}));
  auto heard = Heard();
  ASSERT_GE(heard.size(), 4u);
  heard.resize(4);
  EXPECT_EQ(heard,
            (std::vector<Piece>{Whole("a.wav"), Whole("b.wav"), Whole("c.wav"), Whole("a.wav")}));
  // What lies between two titles: the half buffer of silence the title's
  // end plays before its buffer stops, rounded up to the clock's 0.1 s
  // slices; the new set-up itself costs no frames here.
  for (std::size_t i = 1; i < heard.size(); ++i) {
    std::printf("[ silence ] before title %zu: %zu frames (%.3f s)\n", i + 1,
                heard[i].silenceBefore,
                static_cast<double>(heard[i].silenceBefore) / static_cast<double>(kRate));
  }
}

TEST_F(PlayerTest, NextStartsTheNextTitleAndAfterTheLastTheFirst) {
  MakeTitle("a.wav", 3.0);
  MakeTitle("b.wav", 3.0);
  TForm1& form = StartList({"a.wav", "b.wav"});
  Play(0.5);
  Press(form.WeiterButton);
  Settle();
  EXPECT_EQ(form.CurrentIndex, 1);
  EXPECT_EQ(form.ListBox1->currentRow(), 1);
  Play(0.5);
  Press(form.WeiterButton);  // during the last title
  Settle();
  EXPECT_EQ(form.CurrentIndex, 0);
  Play(0.5);
  EXPECT_EQ(Heard(), (std::vector<Piece>{Part("a.wav", 0, kRate / 2), Part("b.wav", 0, kRate / 2),
                                         Part("a.wav", 0, kRate / 2)}));
}

TEST_F(PlayerTest, PauseResumesAtTheSameByteAndStopStartsFromTheBeginning) {
  MakeTitle("a.wav", 2.6);
  MakeTitle("b.wav", 0.3);
  for (const bool pause : {true, false}) {
    SCOPED_TRACE(pause ? "Pause" : "Stop");
    TForm1& form = StartList({"a.wav", "b.wav"});
    Play(1.3);
    Press(pause ? form.PauseButton : form.StopButton);
    Settle();  // the stop notification of the user's stop
    EXPECT_FALSE(IsTrue(form.UserStopped));
    EXPECT_EQ(form.CurrentIndex, 0) << "the user's stop advanced the playlist";
    Play(1.0);
    EXPECT_FALSE(Playing());
    Press(form.StartButton);
    Play(4.0);
    const std::size_t played = kRate * 13 / 10;
    const Piece rest =
        pause ? Part("a.wav", played, Whole("a.wav").frames - played) : Whole("a.wav");
    auto heard = Heard();
    ASSERT_GE(heard.size(), 3u);
    heard.resize(3);
    EXPECT_EQ(heard, (std::vector<Piece>{Part("a.wav", 0, played), rest, Whole("b.wav")}));
    form_.reset();
  }
}

TEST_F(PlayerTest, StopOrPauseThenStartAtOnceDoesNotAdvance) {
  // Start comes before the stop notification of the user's stop is handled.
  MakeTitle("a.wav", 3.0);
  MakeTitle("b.wav", 3.0);
  TForm1& form = StartList({"a.wav", "b.wav"});
  Play(0.5);
  Press(form.StopButton);
  Press(form.StartButton);
  Press(form.PauseButton);
  Press(form.StartButton);
  Settle();
  Play(0.5);
  EXPECT_EQ(form.CurrentIndex, 0);
  EXPECT_TRUE(Playing());
  // Stop, then Start from the first byte; Pause and Start at once resume
  // without a frame lost.
  EXPECT_EQ(Heard(),
            (std::vector<Piece>{Part("a.wav", 0, kRate / 2), Part("a.wav", 0, kRate / 2)}));
}

TEST_F(PlayerTest, DeletingThePlayingEntryLetsItPlayOnAndTheNextAdvanceUsesThePosition) {
  MakeTitle("a.wav", 0.8);
  MakeTitle("b.wav", 0.3);
  MakeTitle("c.wav", 0.4);
  TForm1& form = StartList({"a.wav", "b.wav", "c.wav"});
  Play(0.2);
  form.ListBox1->setCurrentRow(0);
  Press(form.DelButton);
  EXPECT_EQ(form.ListBox1->count(), 2);
  EXPECT_TRUE(Playing());
  Play(1.3);
  // Position 0 was a.wav; one on is now c.wav: b.wav is passed over.
  EXPECT_EQ(form.CurrentIndex, 1);
  const auto heard = Heard();
  ASSERT_GE(heard.size(), 2u);
  EXPECT_EQ(heard[0], Whole("a.wav")) << "the deleted entry was interrupted";
  EXPECT_EQ(heard[1].id, Id("c.wav"));
}

TEST_F(PlayerTest, DeletingTheLastEntryEndsPlaybackAndDisablesTheControls) {
  MakeTitle("a.wav", 3.0);
  TForm1& form = StartList({"a.wav"});
  Play(0.3);
  form.ListBox1->setCurrentRow(0);
  Press(form.DelButton);
  EXPECT_FALSE(IsTrue(form.SoundOpen));
  EXPECT_EQ(DSoundComponent, nullptr);
  for (QWidget* control :
       {static_cast<QWidget*>(form.StartButton), static_cast<QWidget*>(form.PauseButton),
        static_cast<QWidget*>(form.StopButton), static_cast<QWidget*>(form.WeiterButton),
        static_cast<QWidget*>(form.DelButton), static_cast<QWidget*>(form.DelAllButton),
        static_cast<QWidget*>(form.VolumeBar)}) {
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  }
  Heard();
  Play(0.5);
  EXPECT_TRUE(Heard().empty()) << "sound after the playlist was emptied";
}

TEST_F(PlayerTest, DelAllEndsPlaybackAndTheNextStartPlaysTheFirstTitle) {
  MakeTitle("a.wav", 3.0);
  MakeTitle("b.wav", 3.0);
  MakeTitle("c.wav", 0.3);
  TForm1& form = StartList({"a.wav", "b.wav"});
  Play(0.3);
  Press(form.WeiterButton);
  Settle();
  ASSERT_EQ(form.CurrentIndex, 1);
  Press(form.DelAllButton);
  EXPECT_EQ(form.CurrentIndex, 0);
  EXPECT_EQ(DSoundComponent, nullptr);
  Add("c.wav");
  Add("a.wav");
  Heard();
  Press(form.StartButton);
  Play(0.5);
  const auto heard = Heard();
  ASSERT_GE(heard.size(), 1u);
  EXPECT_EQ(heard[0], Whole("c.wav"));
}

TEST_F(PlayerTest, StartWithTheIndexPastTheEndPlaysTheFirstTitle) {
  MakeTitle("a.wav", 3.0);
  MakeTitle("b.wav", 3.0);
  TForm1& form = StartList({"a.wav", "b.wav"});
  Settle();
  Press(form.WeiterButton);
  Settle();
  ASSERT_EQ(form.CurrentIndex, 1);
  for (int row : {1, 0}) {  // the last entry leaves index 1 behind
    form.ListBox1->setCurrentRow(row);
    Press(form.DelButton);
  }
  Add("a.wav");
  Heard();
  Press(form.StartButton);
  Play(0.3);
  EXPECT_EQ(form.CurrentIndex, 0);
  EXPECT_EQ(Heard(), std::vector<Piece>{Part("a.wav", 0, kRate * 3 / 10)});
}

TEST_F(PlayerTest, TheVolumeBarSetsTheLevelOfTheOpenTitleOnly) {
  MakeTitle("a.wav", 3.0);
  TForm1& form = OpenPlayer();
  form.VolumeBar->setValue(500);  // disabled: no title, nothing happens
  Add("a.wav");
  Press(form.StartButton);
  const auto level = [&] {
    LONG volume = 1;
    form.StreamBuffer->BufferObject->GetVolume(&volume);
    return volume;
  };
  EXPECT_EQ(level(), 500 - 2000) << "a new title takes the level the bar shows";
  for (const auto& [position, expected] : {std::pair{2000, 0}, {0, -2000}, {1300, -700}}) {
    form.VolumeBar->setValue(position);
    EXPECT_EQ(level(), expected) << position;
  }
  testsupport::InjectFault(testsupport::Op::SetVolume, DSERR_INVALIDPARAM, 1);
  form.VolumeBar->setValue(100);
  EXPECT_EQ(messages_,
            std::vector<std::string>{"SetVolume: " + DSoundErrorText(DSERR_INVALIDPARAM)});
  EXPECT_EQ(level(), -700) << "a refused level changes nothing";
}

TEST_F(PlayerTest, StreamingGoesOnWhileAMessageBoxIsOpen) {
  MakeTitle("a.wav", 0.6);
  MakeTitle("b.wav", 2.4);
  TForm1& form = StartList({"a.wav", "b.wav"});
  Play(0.2);
  // The box "stays open" while 3 s of sound play and the steps are served,
  // as the modal loop of a real box serves them.
  platform::SetMessageHandler([this](const std::string&) { Play(3.0); });
  Press(form.HelpButton);
  EXPECT_EQ(form.CurrentIndex, 1);
  EXPECT_TRUE(Playing());
  Play(3.0);
  auto heard = Heard();
  ASSERT_GE(heard.size(), 2u);
  heard.resize(2);
  EXPECT_EQ(heard, (std::vector<Piece>{Whole("a.wav"), Whole("b.wav")}));
}

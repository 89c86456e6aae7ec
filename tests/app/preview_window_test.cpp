// "Übergang anhören" on the manual output: what is heard is the disc's
// stretch between two titles, bit-exact at full volume, and afterwards the
// window is as after Stop.
#include <sndfile.h>

#include <QDir>
#include <QMenu>

#include "PlayerFixture.h"
#include "app/PlaylistInfo.h"
#include "disc/Layout.h"

using namespace player;

namespace {

constexpr std::size_t kSpan = 8 * kRate;

class PreviewTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    MakeFolder("tmp");
    formerTmp_ = qgetenv("TMPDIR");
    qputenv("TMPDIR", Path("tmp").toLocal8Bit());
  }
  void TearDown() override {
    PlayerTest::TearDown();
    qputenv("TMPDIR", formerTmp_);
  }
  bool TempEmpty() const {
    return QDir(Path("tmp")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot);
  }
  std::size_t Frames(const std::string& name) const { return Whole(name).frames; }

  QByteArray formerTmp_;
};

struct PreviewCase {
  double secondsA, secondsB;
  disc::Pause pause;
  std::size_t silenceFrames;
};

TEST_F(PreviewTest, PlaysTheEndOfThePreviousTitleThePauseAndTheStartOfTheTitleThenStops) {
  // 10 s and 3 s are whole CD frames. 2.5 s (110,250 frames) ends in the
  // middle of a CD frame, which the disc fills with 294 frames of silence.
  const PreviewCase cases[] = {
      {10.0, 9.0, disc::Pause::TwoSeconds, 2 * kRate},
      {3.0, 12.0, disc::Pause::None, 0},
      {2.5, 3.0, disc::Pause::None, 294},
  };
  int round = 0;
  for (const PreviewCase& c : cases) {
    SCOPED_TRACE(c.secondsA);
    // Six titles at most can be told apart: two a round.
    const std::string a = "a" + std::to_string(round) + ".wav";
    const std::string b = "b" + std::to_string(round++) + ".wav";
    MakeTitle(a, c.secondsA);
    MakeTitle(b, c.secondsB);
    TForm1& form = OpenPlayer();
    form.Playlist().SetPause(c.pause);
    Add(a);
    Add(b);
    form.PreviewTransition(1);
    ASSERT_TRUE(Playing());
    EXPECT_FALSE(form.StartButton->isEnabled());
    EXPECT_TRUE(form.StopButton->isEnabled());
    Play(c.secondsA + c.secondsB + 4);
    const std::size_t tail = std::min(Frames(a), kSpan);
    const std::size_t head = std::min(Frames(b), kSpan);
    auto heard = Heard();
    EXPECT_EQ(heard, (std::vector<Piece>{Part(a, Frames(a) - tail, tail), Part(b, 0, head)}));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].silenceBefore, c.silenceFrames);
    EXPECT_FALSE(Playing());
    EXPECT_EQ(form.CurrentIndex, 0);
    EXPECT_TRUE(form.StartButton->isEnabled());
    EXPECT_FALSE(form.StopButton->isEnabled());
    EXPECT_TRUE(TempEmpty());
    // Start then plays the current title from its beginning.
    Press(form.StartButton);
    Play(0.5);
    heard = Heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front().id, Id(a));
    EXPECT_EQ(heard.front().first, 0u);
    form_.reset();
  }
}

// A title of another format is heard as its CD-ready copy: the clip is CD
// audio whatever the titles are, and the CD-audio title in it stays bit-exact.
TEST_F(PreviewTest, ATitleOfAnotherFormatIsHeardAsItsCdCopy) {
  // 10 s of 48 kHz 24 bit, both channels at a steady quarter of full scale:
  // as CD audio 441,000 frames (whole CD frames), no title's samples, never silent.
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
  SNDFILE* file = sf_open(StdPath("music/a48.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  const std::vector<double> samples(2 * 480000, 0.25);
  sf_writef_double(file, samples.data(), 480000);
  sf_close(file);
  MakeTitle("b.wav", 9.0);
  TForm1& form = OpenPlayer();
  Add("a48.wav");
  Add("b.wav");
  form.PreviewTransition(1);
  EXPECT_TRUE(messages_.empty());
  ASSERT_TRUE(Playing());
  Play(24);
  const auto heard = Heard();
  EXPECT_EQ(heard, (std::vector<Piece>{{-1, 0, kSpan, 0}, Part("b.wav", 0, kSpan)}));
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].silenceBefore, 2 * kRate);
  EXPECT_FALSE(Playing());
}

TEST_F(PreviewTest, StopNextOrASecondRequestEndItAtOnce) {
  MakeTitle("a.wav", 10.0);
  MakeTitle("b.wav", 10.0);
  TForm1& form = StartList({"a.wav", "b.wav"});
  Play(1.0);
  form.PreviewTransition(1);
  Play(1.0);
  Press(form.StopButton);
  EXPECT_FALSE(Playing());
  EXPECT_TRUE(TempEmpty());
  Heard();
  Play(1.0);
  EXPECT_TRUE(Heard().empty());

  form.PreviewTransition(1);
  Play(0.5);
  form.PreviewTransition(1);  // the second request
  EXPECT_FALSE(Playing());
  EXPECT_TRUE(TempEmpty());

  form.PreviewTransition(1);
  Play(0.5);
  Press(form.WeiterButton);  // as Next after Stop: the next title plays
  Play(0.5);
  EXPECT_TRUE(Playing());
  EXPECT_EQ(form.CurrentIndex, 1);
  EXPECT_TRUE(TempEmpty());

  form.PreviewTransition(1);
  Play(0.5);
  form_.reset();  // closing the window
  EXPECT_TRUE(TempEmpty());
}

TEST_F(PreviewTest, TheFirstEntryHasNoTransitionAndTheMenuOffersItOnlyAfterIt) {
  MakeTitle("a.wav", 1.0);
  MakeTitle("b.wav", 1.0);
  TForm1& form = OpenPlayer();
  Add("a.wav");
  Add("b.wav");
  form.PreviewTransition(0);
  EXPECT_FALSE(Playing());
  EXPECT_TRUE(messages_.empty());
  auto* menu = form.ListBox1->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  QAction* preview = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == "Übergang anhören") preview = action;
  }
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->shortcut(), QKeySequence("Ctrl+T"));
  form.ListBox1->setCurrentRow(1);
  emit menu->aboutToShow();
  EXPECT_TRUE(preview->isEnabled());
  preview->trigger();
  EXPECT_TRUE(Playing());
}

}  // namespace

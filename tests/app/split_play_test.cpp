// A recording split into tracks plays as the disc holds it: each piece of
// the file as a title of its own, in order, and the list begins again with
// the first piece; a FLAC recording's pieces as its CD-ready conversion
// has them (lossless at 44.1 kHz: the recording's own samples).
#include <QTest>
#include <cmath>

#include "PlayerFixture.h"
#include "app/PlaylistCommands.h"
#include "app/PlaylistInfo.h"
#include "app/PlaylistLevels.h"
#include "testsupport/Encoded.h"

namespace player {

TEST_F(PlayerTest, EachPieceOfASplitRecordingPlaysItsOwnFramesInOrder) {
  MakeTitle("live.wav", 9.0);
  ASSERT_TRUE(testsupport::Encode(StdPath("music/live.wav"), StdPath("music/live.flac"), {}));
  const std::size_t second = 4 * kRate + kRate / 5;  // off any buffer or sector boundary
  const Piece first = Part("live.wav", 0, second);
  const Piece rest = Part("live.wav", second, Whole("live.wav").frames - second);
  for (const char* name : {"live.wav", "live.flac"}) {
    SCOPED_TRACE(name);
    form_.reset();  // the window of the case before, and its sound set-up
    TForm1& form = OpenPlayer();
    form.Commands().AddPaths({Path(QString("music/") + name)});
    sonelka::PlaylistInfo& info = form.Playlist();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return info.Disc().Count() == 1 && info.Disc().PendingCount() == 0; }, 30000));
    ASSERT_NE(info.Split(info.Disc().At(0).Id, static_cast<std::int64_t>(second)), 0u);
    ASSERT_EQ(form.ListBox1->count(), 2);

    Press(form.StartButton);
    std::vector<int> rows;
    for (int i = 0; i < 150 && rows.size() < 3; ++i) {
      Play(0.1);
      if (rows.empty() || rows.back() != form.ListBox1->currentRow()) {
        rows.push_back(form.ListBox1->currentRow());
      }
    }
    Play(4.5);
    Press(form.StopButton);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 0}));
    auto heard = Heard();
    ASSERT_GE(heard.size(), 3u);
    heard.resize(3);
    EXPECT_EQ(heard, (std::vector<Piece>{first, rest, first}));
  }
}

// Each piece is measured as it plays: a loud first half and a part 20 dB
// quieter split apart show as two titles 20 LU apart.
TEST_F(PlayerTest, EachPieceOfASplitRecordingHasItsOwnLoudness) {
  Samples samples;
  for (std::size_t f = 0; f < 10 * kRate; ++f) {
    const double amplitude = f < 5 * kRate ? 8000 : 800;
    const auto v =
        static_cast<std::int16_t>(std::lround(amplitude * std::sin(0.06 * static_cast<double>(f))));
    samples.push_back(v);
    samples.push_back(v);
  }
  WriteMusic("halves.wav", WavOf(samples));
  TForm1& form = OpenPlayer();
  form.Commands().AddPaths({Path("music/halves.wav")});
  sonelka::PlaylistInfo& info = form.Playlist();
  const auto measured = [&] {
    for (std::size_t i = 0; i < info.Disc().Count(); ++i) {
      if (!info.Disc().At(i).Levels) return false;
    }
    return info.Disc().Count() > 0 && !form.Levels().Busy();
  };
  ASSERT_TRUE(QTest::qWaitFor(measured, 30000));
  const double whole = info.Disc().At(0).Levels->IntegratedLufs;
  ASSERT_NE(info.Split(info.Disc().At(0).Id, static_cast<std::int64_t>(5 * kRate)), 0u);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return measured() &&
               info.Disc().At(0).Levels->Frames == static_cast<std::int64_t>(5 * kRate);
      },
      30000));
  const double loud = info.Disc().At(0).Levels->IntegratedLufs;
  const double quiet = info.Disc().At(1).Levels->IntegratedLufs;
  EXPECT_NEAR(loud - quiet, 20.0, 0.5);
  EXPECT_GT(loud, whole);
  EXPECT_EQ(info.Disc().At(1).Levels->Frames, static_cast<std::int64_t>(5 * kRate));
}

}  // namespace player

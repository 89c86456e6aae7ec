// "M" in the disc window marks what is heard now: the title played on the
// manual output, its clock run to a known frame, the key pressed; and the
// playing position drawn on the waveform.
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "PlayerFixture.h"
#include "app/DiscCommands.h"
#include "app/DiscWindow.h"
#include "app/MarksPanel.h"
#include "app/PlaylistCommands.h"
#include "app/PlaylistInfo.h"
#include "app/Waveform.h"

namespace player {
namespace {

// The window the keys go to, as the one a user has in front.
bool InFront(QWidget* window) {
  window->activateWindow();
  return QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 30000);
}

TEST_F(PlayerTest, MInTheDiscWindowMarksWhatIsHeardNow) {
  MakeTitle("live.wav", 20);
  TForm1& form = StartList({"live.wav"});
  ASSERT_TRUE(Playing());
  sonelka::PlaylistInfo& info = form.Playlist();
  ASSERT_TRUE(QTest::qWaitFor([&] { return info.Disc().PendingCount() == 0; }, 30000));
  form.Commands().Disc().EditDisc();
  auto* window = form.findChild<sonelka::DiscWindow*>();
  ASSERT_NE(window, nullptr);
  Play(7.0);
  // The key pressed in the disc window, in front.
  ASSERT_TRUE(InFront(window));
  QTest::keyClick(window->Tracks, Qt::Key_M);
  ASSERT_EQ(info.Disc().Count(), 2u) << window->Message->text().toStdString();
  const std::int64_t mark = info.Disc().At(1).Choice.Source.First;
  EXPECT_NEAR(static_cast<double>(mark) / kRate, 7.0, 0.02);
  // The position heard, drawn where it is.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Marks->Wave->Playing().has_value(); }, 30000));
  EXPECT_EQ(window->Marks->Wave->Playing(), mark);

  // "I": an index point at what is heard, in the track that holds it.
  Play(2.0);
  ASSERT_TRUE(InFront(window));
  QTest::keyClick(window->Tracks, Qt::Key_I);
  ASSERT_EQ(info.Disc().At(1).Choice.Indexes.size(), 1u) << window->Message->text().toStdString();
  EXPECT_NEAR(static_cast<double>(mark + info.Disc().At(1).Choice.Indexes[0]) / kRate, 9.0, 0.02);

  Press(form.StopButton);
  window->Message->clear();
  ASSERT_TRUE(InFront(window));
  QTest::keyClick(window->Tracks, Qt::Key_M);
  EXPECT_EQ(info.Disc().Count(), 2u);
  EXPECT_NE(window->Message->text(), "");
}

}  // namespace
}  // namespace player

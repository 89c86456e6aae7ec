// Marks in the disc window: one recording split into tracks at its
// silences, at a position typed, from an Audacity label file, a mark
// dragged on the waveform and one removed; each undone by key, the
// playlist's rows following, and marks the disc cannot take refused with
// nothing changed.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QUndoStack>
#include <cmath>
#include <functional>

#include "app/DiscTable.h"
#include "app/DiscWindow.h"
#include "app/MarksPanel.h"
#include "app/Waveform.h"
#include "disc_export_fixture.h"

namespace cd {
namespace {

using sonelka::DiscWindow;
using sonelka::MarksPanel;

constexpr std::int64_t kSecond = 44100;

class DiscMarksTest : public DiscExportTest {
 protected:
  // live.wav: 30 s of a tone with digital silence from 10 to 12 s and from
  // 20 to 22 s, opened in the disc window with its waveform read.
  DiscWindow* OpenRecording() {
    player::Samples samples;
    for (std::int64_t i = 0; i < 30 * kSecond; ++i) {
      const bool quiet =
          (i >= 10 * kSecond && i < 12 * kSecond) || (i >= 20 * kSecond && i < 22 * kSecond);
      const auto v = static_cast<std::int16_t>(
          quiet ? 0 : std::lround(8000 * std::sin(static_cast<double>(i) * 0.05)));
      samples.push_back(v);
      samples.push_back(v);
    }
    QFile file(Music("live.wav"));
    if (!file.open(QIODevice::WriteOnly)) return nullptr;
    const std::string bytes = player::WavOf(samples);
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();
    Add("live.wav");
    if (!WaitForReads()) return nullptr;
    QTest::keyClick(form_.get(), Qt::Key_D, Qt::ControlModifier);
    DiscWindow* window = Dialog<DiscWindow>();
    if (!window || !QTest::qWaitForWindowActive(window) || !Idle(*window)) return nullptr;
    return window;
  }
  static bool Idle(DiscWindow& window) {
    return QTest::qWaitFor([&] { return !window.Marks->Busy() && window.Proposed(); }, 30000);
  }
  // Where each track starts in the file.
  std::vector<std::int64_t> Starts() const {
    std::vector<std::int64_t> starts;
    const disc::DiscModel& model = form_->Playlist().Disc();
    for (std::size_t i = 0; i < model.Count(); ++i)
      starts.push_back(model.At(i).Choice.Source.First);
    return starts;
  }
  void TypePosition(DiscWindow& window, const QString& text) {
    QLineEdit* position = window.Marks->Position;
    position->setFocus();
    position->selectAll();
    QTest::keyClick(position, Qt::Key_Backspace);
    QTest::keyClicks(position, text);
    QTest::keyClick(position, Qt::Key_Return);
  }
  static void Key(DiscWindow& window, bool redo = false) {
    QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, Qt::Key_Z,
                    redo ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
  }
};

TEST_F(DiscMarksTest, SilencesSplitTheRecordingIntoGaplessTracksUndoneByKey) {
  Open();
  DiscWindow* window = OpenRecording();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Marks->Wave->Frames(), 30 * kSecond);
  window->Marks->SearchSilence({});
  ASSERT_TRUE(Idle(*window));
  // Half a second before the sound comes back, to the peaks' 256 frames.
  const std::vector<std::int64_t> starts = Starts();
  ASSERT_EQ(starts.size(), 3u) << window->Message->text().toStdString();
  EXPECT_NEAR(static_cast<double>(starts[1]) / kSecond, 11.5, 0.01);
  EXPECT_NEAR(static_cast<double>(starts[2]) / kSecond, 21.5, 0.01);
  EXPECT_EQ(Entries(), QStringList(3, Music("live.wav")));
  EXPECT_EQ(window->Marks->Wave->Marks(), (std::vector<std::int64_t>{starts[1], starts[2]}));
  // Gapless: the tracks hold the recording end to end.
  const disc::DiscLayout& layout = form_->Playlist().Layout();
  ASSERT_EQ(layout.Tracks.size(), 3u);
  EXPECT_EQ(layout.Tracks[1].Pregap, 0);
  EXPECT_EQ(layout.Tracks[0].Frames + layout.Tracks[1].Frames + layout.Tracks[2].Frames +
                layout.Tracks[2].Padding,
            (30 * kSecond + 587) / 588 * 588);

  Key(*window);
  EXPECT_EQ(Starts(), (std::vector<std::int64_t>{0}));
  EXPECT_EQ(form_->ListBox1->count(), 1);
  Key(*window, true);
  EXPECT_EQ(Starts().size(), 3u);
  EXPECT_EQ(form_->ListBox1->count(), 3);
  // Exactly 2 tracks, asked for in the button's dialog.
  Key(*window);
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    dialog->findChild<QSpinBox*>()->setValue(2);
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (button->text() == "Suchen") button->click();
    }
  });
  window->Marks->SilenceButton->click();
  ASSERT_TRUE(Idle(*window));
  EXPECT_EQ(Starts().size(), 2u);
}

TEST_F(DiscMarksTest, APositionTypedSplitsToTheSampleAndBadOnesAreRefused) {
  Open();
  DiscWindow* window = OpenRecording();
  ASSERT_NE(window, nullptr);
  TypePosition(*window, "0:15.5");
  window->Marks->SplitButton->click();
  EXPECT_EQ(Starts(), (std::vector<std::int64_t>{0, 15 * kSecond + kSecond / 2}));
  const disc::DiscChoices before = form_->Playlist().Disc().Choices();
  const int edits = window->Undo().count();
  for (const char* bad : {"0:17", "0:45", "0:02", "viertel"}) {
    window->Message->clear();
    TypePosition(*window, bad);
    window->Marks->SplitButton->click();
    EXPECT_NE(window->Message->text(), "") << bad;
    EXPECT_EQ(form_->Playlist().Disc().Choices(), before) << bad;
  }
  EXPECT_EQ(window->Undo().count(), edits);
  EXPECT_EQ(form_->ListBox1->count(), 2);
}

// The first track's INDEX 01 at the position: what lies before it is a
// hidden track in its pregap, laid out before the track's start and undone
// by key; no other track has one, and refusing it changes nothing.
TEST_F(DiscMarksTest, AHiddenFirstTrackEndsAtThePositionAndOnlyTheFirstHasOne) {
  Open();
  DiscWindow* window = OpenRecording();
  ASSERT_NE(window, nullptr);
  disc::DiscModel& model = form_->Playlist().Disc();
  TypePosition(*window, "0:05");
  window->Marks->HiddenButton->click();
  ASSERT_EQ(model.At(0).Choice.PregapFrames, 5 * kSecond) << window->Message->text().toStdString();
  const disc::Track& first = model.Layout().Tracks.at(0);
  EXPECT_EQ(first.Start - first.Pregap, disc::kLeadInSectors);
  EXPECT_EQ(first.Pregap, 5 * disc::kSectorsPerSecond);
  Key(*window);
  EXPECT_EQ(model.At(0).Choice.PregapFrames, 0);
  Key(*window, /*redo=*/true);
  EXPECT_EQ(model.At(0).Choice.PregapFrames, 5 * kSecond);

  TypePosition(*window, "0:15");
  window->Marks->SplitButton->click();
  ASSERT_EQ(model.Count(), 2u);
  const disc::DiscChoices before = model.Choices();
  window->Message->clear();
  TypePosition(*window, "0:18");
  window->Marks->HiddenButton->click();
  EXPECT_NE(window->Message->text(), "");
  EXPECT_EQ(model.Choices(), before);
}

TEST_F(DiscMarksTest, AMarkDraggedMovesAndOneRemovedComesBackWithItsText) {
  Open();
  DiscWindow* window = OpenRecording();
  ASSERT_NE(window, nullptr);
  TypePosition(*window, "0:15");
  window->Marks->SplitButton->click();
  ASSERT_EQ(Starts().size(), 2u);
  sonelka::Waveform& wave = *window->Marks->Wave;
  // From 15 s to where 20 s is drawn.
  const QPoint from(wave.XOf(15 * kSecond), wave.height() / 2);
  const QPoint to(wave.XOf(20 * kSecond), wave.height() / 2);
  QTest::mousePress(&wave, Qt::LeftButton, {}, from);
  QTest::mouseMove(&wave, to);
  QTest::mouseRelease(&wave, Qt::LeftButton, {}, to);
  EXPECT_EQ(Starts()[1], wave.FrameAt(to.x()));
  EXPECT_EQ(wave.Marks(), (std::vector<std::int64_t>{wave.FrameAt(to.x())}));
  Key(*window);
  EXPECT_EQ(Starts()[1], 15 * kSecond);
  // Dragged past the end's 4 s: refused, the mark stays.
  const QPoint late(wave.XOf(28 * kSecond), wave.height() / 2);
  QTest::mousePress(&wave, Qt::LeftButton, {}, from);
  QTest::mouseMove(&wave, late);
  QTest::mouseRelease(&wave, Qt::LeftButton, {}, late);
  EXPECT_EQ(Starts()[1], 15 * kSecond);
  EXPECT_NE(window->Message->text(), "");

  disc::CdTextFields text;
  text.Title = "Zweites Lied";
  form_->Playlist().Disc().SetText(form_->Playlist().Disc().At(1).Id, text);
  window->Tracks->setCurrentIndex(window->Table().index(1, sonelka::DiscTable::kTitle));
  window->Marks->RemoveButton->click();
  EXPECT_EQ(Starts(), (std::vector<std::int64_t>{0}));
  EXPECT_EQ(form_->ListBox1->count(), 1);
  Key(*window);
  ASSERT_EQ(Starts(), (std::vector<std::int64_t>{0, 15 * kSecond}));
  EXPECT_EQ(form_->Playlist().Disc().At(1).Choice.Text.Title, "Zweites Lied");
  EXPECT_EQ(form_->ListBox1->count(), 2);
}

TEST_F(DiscMarksTest, AudacityLabelsSplitAtTheirSamplesExactly) {
  Open();
  DiscWindow* window = OpenRecording();
  ASSERT_NE(window, nullptr);
  QFile labels(Path("marken.txt"));
  ASSERT_TRUE(labels.open(QIODevice::WriteOnly));
  labels.write("0.000000\t0.000000\tAnfang\n5.005\t5.005\tZwei\n12.25\t14.0\tDrei\n");
  labels.close();
  window->Marks->ImportLabels(StdPath("marken.txt"));
  EXPECT_EQ(Starts(), (std::vector<std::int64_t>{0, 220721, 540225}));
  // Their texts name the tracks, with the splits undone and made again.
  const auto titles = [&] {
    std::vector<std::string> texts;
    const disc::DiscModel& model = form_->Playlist().Disc();
    for (std::size_t i = 0; i < model.Count(); ++i) texts.push_back(model.At(i).Choice.Text.Title);
    return texts;
  };
  EXPECT_EQ(titles(), (std::vector<std::string>{"Anfang", "Zwei", "Drei"}));
  Key(*window);
  EXPECT_EQ(titles(), (std::vector<std::string>{""}));
  Key(*window, true);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Anfang", "Zwei", "Drei"}));
  window->Message->clear();
  QFile bad(Path("kaputt.txt"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("1.0\t1.0\tx\nkeine Marke\n");
  bad.close();
  window->Marks->ImportLabels(StdPath("kaputt.txt"));
  EXPECT_EQ(window->Message->text(),
            "Markendatei " + Path("kaputt.txt") +
                ", Zeile 2: keine Marke (Anfang, Tabulator, Ende, Tabulator, Text)");
  EXPECT_EQ(Starts().size(), 3u);
}

TEST_F(DiscMarksTest, IndexPointsAreSetDraggedRemovedAndRefusedLikeMarks) {
  Open();
  DiscWindow* window = OpenRecording();
  ASSERT_NE(window, nullptr);
  const auto indexes = [&] { return form_->Playlist().Disc().At(0).Choice.Indexes; };
  TypePosition(*window, "0:05");
  window->Marks->IndexButton->click();
  ASSERT_EQ(indexes(), (std::vector<std::int64_t>{5 * kSecond}));
  // INDEX 02 at its sector on the disc, after the lead-in.
  const disc::DiscLayout& layout = form_->Playlist().Layout();
  EXPECT_EQ(layout.Tracks[0].Indexes, (std::vector<std::int64_t>{150 + 5 * 75}));
  sonelka::Waveform& wave = *window->Marks->Wave;
  const QPoint from(wave.XOf(5 * kSecond), wave.height() / 2);
  const QPoint to(wave.XOf(8 * kSecond), wave.height() / 2);
  QTest::mousePress(&wave, Qt::LeftButton, {}, from);
  QTest::mouseMove(&wave, to);
  QTest::mouseRelease(&wave, Qt::LeftButton, {}, to);
  EXPECT_EQ(indexes(), (std::vector<std::int64_t>{wave.FrameAt(to.x())}));
  // Within a sector of the track's start: refused, nothing changes.
  window->Message->clear();
  TypePosition(*window, "0:00.005");
  window->Marks->IndexButton->click();
  EXPECT_NE(window->Message->text(), "");
  EXPECT_EQ(indexes().size(), 1u);
  window->Marks->RemoveIndexButton->click();
  EXPECT_TRUE(indexes().empty());
  Key(*window);
  Key(*window);
  EXPECT_EQ(indexes(), (std::vector<std::int64_t>{5 * kSecond}));
}

// A split made again gives its piece a new title: the edits made to the
// piece before are taken back and made again on it all the same.
TEST_F(DiscMarksTest, EditsOfAPieceFollowItThroughUndoAndRedo) {
  Open();
  DiscWindow* window = OpenRecording();
  ASSERT_NE(window, nullptr);
  TypePosition(*window, "0:15");
  window->Marks->SplitButton->click();
  const disc::DiscModel& model = form_->Playlist().Disc();
  ASSERT_EQ(model.Count(), 2u);
  sonelka::DiscTable& table = window->Table();
  ASSERT_TRUE(table.setData(table.index(1, sonelka::DiscTable::kTitle), "Zweites"));
  const auto second = [&] { return model.Count() > 1 ? model.At(1).Choice.Text.Title : "-"; };
  Key(*window);
  Key(*window);
  EXPECT_EQ(model.Count(), 1u);
  Key(*window, true);
  Key(*window, true);
  EXPECT_EQ(second(), "Zweites");
  // The mark removed and given back, then the title's edit taken back.
  window->Tracks->setCurrentIndex(table.index(1, sonelka::DiscTable::kTitle));
  window->Marks->RemoveButton->click();
  EXPECT_EQ(model.Count(), 1u);
  Key(*window);
  EXPECT_EQ(second(), "Zweites");
  Key(*window);
  EXPECT_EQ(second(), "");
  Key(*window, true);
  EXPECT_EQ(second(), "Zweites");
}

// "Übergang anhören" at a mark plays the recording itself across it: the
// clip the player is handed is the file's samples, 8 s either side.
TEST_F(DiscMarksTest, TheTransitionAtAMarkIsTheRecordingAcrossIt) {
  Open();
  DiscWindow* window = OpenRecording();
  ASSERT_NE(window, nullptr);
  std::function<std::string(const std::string&)> played;
  window->Marks->SetPlayer({{}, [&](const auto& write) { played = write; }});
  TypePosition(*window, "0:15");
  window->Marks->SplitButton->click();
  ASSERT_EQ(Starts().size(), 2u);
  window->Tracks->setCurrentIndex(window->Table().index(1, sonelka::DiscTable::kTitle));
  window->Marks->PreviewButton->click();
  ASSERT_TRUE(played);
  ASSERT_EQ(played(StdPath("clip.wav")), "");
  QFile clip(Path("clip.wav")), recording(Music("live.wav"));
  ASSERT_TRUE(clip.open(QIODevice::ReadOnly) && recording.open(QIODevice::ReadOnly));
  const QByteArray expected = recording.readAll().mid(44 + 7 * kSecond * 4, 16 * kSecond * 4);
  const QByteArray got = clip.readAll();
  ASSERT_EQ(got.size(), 44 + expected.size());
  EXPECT_TRUE(got.mid(44) == expected);
}

}  // namespace
}  // namespace cd

// The playlist measures its titles' levels in the background, marks the
// ones that stand out from the list and says what could not be measured;
// closing the window ends every measurement.
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QThread>
#include <atomic>
#include <cmath>
#include <numbers>

#include "app/PlaylistLevels.h"
#include "cd_fixture.h"

namespace cd {
namespace {

using sonelka::PlaylistLevels;

class LevelsWindowTest : public CdWindowTest {
 protected:
  // music/<name>: a 997 Hz sine in both channels of CD audio. Its peak in
  // dBFS is its loudness in LUFS (ITU-R BS.1770's calibration).
  void WriteSine(const QString& name, double lufs, double seconds = 5) const {
    const double amplitude = std::pow(10.0, lufs / 20) * 32767;
    const auto frames = static_cast<std::size_t>(seconds * player::kRate);
    std::string data;
    data.reserve(frames * 4);
    for (std::size_t i = 0; i < frames; ++i) {
      const double phase = 2 * std::numbers::pi * 997 * static_cast<double>(i) / player::kRate;
      const auto sample = static_cast<std::int16_t>(std::lround(amplitude * std::sin(phase)));
      for (int channel = 0; channel < 2; ++channel) {
        player::PutLE(data, static_cast<std::uint16_t>(sample), 2);
      }
    }
    WriteText(name, QByteArray::fromStdString(player::WavBytes(2, 16, data)));
  }

  QListWidgetItem* Entry(int row) const { return form_->ListBox1->item(row); }
  QString LevelsOf(int row) const { return Entry(row)->data(PlaylistLevels::TextRole).toString(); }
  unsigned MarkOf(int row) const { return Entry(row)->data(PlaylistLevels::MarkRole).toUInt(); }

  // The window with the tooltip the playlist shows for the entry at row,
  // asked for as the mouse would, for a person to look at.
  void SaveWithToolTip(TForm1& form, int row, const QString& file) {
    QWidget* viewport = form.ListBox1->viewport();
    const QPoint at = form.ListBox1->visualItemRect(Entry(row)).center();
    QHelpEvent help(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &help);
    QWidget* tip = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->inherits("QTipLabel") && top->isVisible()) tip = top;
    }
    ASSERT_NE(tip, nullptr);
    QCoreApplication::processEvents();  // the tip lays itself out
    const QPoint tipAt = viewport->mapTo(&form, at) + QPoint(4, 12);
    const QRect all = form.rect().united(QRect(tipAt, tip->size()));
    QImage picture(all.size(), QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, form.grab());
    painter.drawPixmap(tipAt, tip->grab());
    painter.end();
    EXPECT_TRUE(picture.save(file));
  }

  // Serves the event loop until every entry has its levels text.
  bool WaitForLevels() {
    return QTest::qWaitFor(
        [this] {
          for (int row = 0; row < form_->ListBox1->count(); ++row) {
            if (LevelsOf(row).isEmpty()) return false;
          }
          return true;
        },
        120000);
  }
};

TEST_F(LevelsWindowTest, MarksOnlyTheTitleFarFromTheListsMedianAndDrawsTheMark) {
  const double loudness[] = {-14, -14.5, -20, -13.8};
  const QString names[] = {"a.wav", "b.wav", "c.wav", "d.wav"};
  for (int i = 0; i < 4; ++i) WriteSine(names[i], loudness[i]);
  TForm1& form = Open();
  for (const QString& name : names) Add(name);
  ASSERT_TRUE(WaitForLevels());

  EXPECT_EQ(std::vector<unsigned>({MarkOf(0), MarkOf(1), MarkOf(2), MarkOf(3)}),
            std::vector<unsigned>({0, 0, levels::kMarkQuieter, 0}));
  EXPECT_TRUE(LevelsOf(0).startsWith("-14,0 LUFS, Spitze -14,")) << LevelsOf(0).toStdString();
  EXPECT_TRUE(LevelsOf(2).startsWith("-20,0 LUFS")) << LevelsOf(2).toStdString();
  EXPECT_NE(LevelsOf(2).indexOf(" LU leiser als der Median der Liste (-14,"), -1)
      << LevelsOf(2).toStdString();
  EXPECT_EQ(LevelsOf(0).indexOf('\n'), -1);  // nothing said of an unmarked title
  EXPECT_EQ(sonelka::WithLevels("path", form.ListBox1->model()->index(0, 0)),
            "path\n" + LevelsOf(0));

  const QString total = form.Levels().TotalToolTip();
  EXPECT_TRUE(total.startsWith(form.CdTotalLabel->toolTip() + "\nLautheit gesamt: "))
      << total.toStdString();
  EXPECT_NE(total.indexOf("Spanne 6,2 LU"), -1) << total.toStdString();

  // The mark is drawn in the entry, at its right edge, and only there.
  form.ListBox1->clearSelection();
  const QImage shown = form.ListBox1->viewport()->grab().toImage();
  if (const QByteArray folder = qgetenv("SONELKA_SCREENSHOT_DIR"); !folder.isEmpty()) {
    SaveWithToolTip(form, 2, QString::fromLocal8Bit(folder) + "/sonelka-levels.png");
  }
  const auto edge = [&](int row) {
    const QRect rect = form.ListBox1->visualItemRect(Entry(row));
    return shown.pixelColor(rect.right() - 1, rect.center().y());
  };
  EXPECT_NE(edge(2), edge(0));
  EXPECT_EQ(edge(1), edge(0));
  EXPECT_EQ(edge(3), edge(0));
}

TEST_F(LevelsWindowTest, TheTooltipSaysWhatCouldNotBeMeasured) {
  WriteSine("gone.wav", -14);
  WriteSine("grows.wav", -14);
  WriteText("text.wav", "Keine WAV-Datei");
  // Past 2 GiB of data: sparse, so it costs no disk.
  WriteTitle("huge.wav", kCdAudio, 3'000'000'000);
  TForm1& form = Open();
  form.Levels().SetMeasurer([](const std::string& path, const levels::TMeasureOptions& given) {
    levels::TMeasureOptions options = given;
    options.AfterBlock = [path](std::int64_t, std::int64_t) {
      if (path.ends_with("gone.wav")) QFile::remove(QString::fromStdString(path));
      if (path.ends_with("grows.wav")) {
        QFile file(QString::fromStdString(path));
        if (file.open(QIODevice::Append)) file.write("more");
      }
    };
    return levels::MeasureTitle(path, options);
  });
  const QString names[] = {"gone.wav", "grows.wav", "text.wav", "huge.wav"};
  for (const QString& name : names) Add(name);
  ASSERT_TRUE(WaitForLevels());
  for (int row = 0; row < 4; ++row) {
    EXPECT_TRUE(LevelsOf(row).startsWith("Pegel nicht messbar: ")) << LevelsOf(row).toStdString();
    EXPECT_EQ(MarkOf(row), 0u) << row;
  }
  EXPECT_NE(form.Levels().TotalToolTip().indexOf("nicht messbar"), -1)
      << form.Levels().TotalToolTip().toStdString();
}

TEST_F(LevelsWindowTest, ClosingTheWindowEndsTheMeasurementsUnderWay) {
  WriteSine("a.wav", -14);
  WriteSine("b.wav", -14);
  TForm1& form = Open();
  auto started = std::make_shared<std::atomic<int>>(0);
  auto ended = std::make_shared<std::atomic<int>>(0);
  // Holds every measurement until it is cancelled.
  form.Levels().SetMeasurer(
      [started, ended](const std::string& path, const levels::TMeasureOptions& given) {
        ++*started;
        levels::TMeasureOptions options = given;
        options.AfterBlock = [cancel = given.Cancel](std::int64_t, std::int64_t) {
          while (!cancel->load()) QThread::msleep(1);
        };
        levels::TTitleLevels result = levels::MeasureTitle(path, options);
        ++*ended;
        return result;
      });
  Add("a.wav");
  Add("b.wav");
  // As many run at once as the machine has cores but one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return started->load() >= 1; }, 30000));
  form_.reset();
  EXPECT_GE(started->load(), 1);
  EXPECT_EQ(ended->load(), started->load());
}

// Counts the timer events an object gets: a QListView lays its rows out on
// one (its delayed layout), and it would for any change of an item's data.
class TimerEvents : public QObject {
 public:
  int Count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Timer) ++Count;
    return false;
  }
};

// The window's work for each measurement that comes back does not grow with
// the list: the playlist's view does not lay out its every row again for it.
// The list is one title over and over, as a long list from a user's M3U is;
// the measuring itself is the pool's and not under test, so it is held until
// every header is known and then gives one figure at once.
TEST_F(LevelsWindowTest, AMeasurementDoesNotMakeTheViewLayOutEveryRowAgain) {
  constexpr int kEntries = 300;
  WriteCdTitle("title.wav", 5 * 44100);
  TForm1& form = Open();
  auto go = std::make_shared<std::atomic<bool>>(false);
  form.Levels().SetMeasurer([go](const std::string&, const levels::TMeasureOptions& options) {
    while (!go->load() && !options.Cancel->load()) QThread::msleep(1);
    levels::TTitleLevels title;
    title.State = levels::TLevelsState::Measured;
    title.IntegratedLufs = -14;
    title.SamplePeakDbfs = title.TruePeakDbtp = -1;
    return title;
  });
  for (int i = 0; i < kEntries; ++i) form.AddTitle(Music("title.wav"));
  ASSERT_TRUE(WaitForReads());
  QCoreApplication::processEvents();
  TimerEvents timers;
  form.ListBox1->installEventFilter(&timers);
  go->store(true);
  ASSERT_TRUE(WaitForLevels());
  EXPECT_EQ(LevelsOf(kEntries - 1), "-14,0 LUFS, Spitze -1,0 dBTP");
  EXPECT_LT(timers.Count, kEntries / 10)
      << "layouts of the view while " << kEntries << " measurements came back";
  form.ListBox1->removeEventFilter(&timers);
}

}  // namespace
}  // namespace cd

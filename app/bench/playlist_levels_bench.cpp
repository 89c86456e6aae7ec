// playlist_levels_bench: the levels of a 74-minute list measured by the real
// window, from a warm page cache. The titles are written first (reading them
// back once warms the cache), then added at once; the clock runs from the
// adding to the last entry's levels shown. Meanwhile a 5 ms timer watches
// the event loop: the longest wait beyond its interval is the longest stall.
//
// Prints levels_74min_s and levels_stall_ms; on standard error the event
// that took longest to handle, to tell a busy handler from a thread that
// was not given a core.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "app/FileListBox.h"
#include "app/PlaylistLevels.h"
#include "app/QelMMP2.h"
#include "platform/MessageHook.h"
#include "platform/qt/QtSynchronizer.h"
#include "wave/WavHeader.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTitles = 18;
constexpr int kRate = 44100;
constexpr int kTickMs = 5;
// 74 minutes over the titles, in frames.
constexpr std::int64_t kFramesEach = 74LL * 60 * kRate / kTitles;

// A title of music-like sound: two sines whose level swells, a different
// pitch and loudness for each title.
bool WriteTitle(const QString& path, int index) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const auto dataBytes = static_cast<std::uint32_t>(kFramesEach * 4);
  std::string out = wave::PcmWavHeader(2, kRate, 16, dataBytes);
  const double level = std::pow(10.0, (-10.0 - index % 7) / 20) * 32767;
  const double pitch = 220.0 + 37.0 * index;
  for (std::int64_t frame = 0; frame < kFramesEach; ++frame) {
    const double t = static_cast<double>(frame) / kRate;
    const double swell = 0.6 + 0.4 * std::sin(2 * std::numbers::pi * 0.1 * t);
    const double left = std::sin(2 * std::numbers::pi * pitch * t);
    const double right = std::sin(2 * std::numbers::pi * pitch * 1.5 * t);
    wave::PutLittleEndian(out, static_cast<std::uint16_t>(std::lround(level * swell * left)), 2);
    wave::PutLittleEndian(out, static_cast<std::uint16_t>(std::lround(level * swell * right)), 2);
    if (out.size() >= (1u << 20)) {
      if (file.write(out.data(), static_cast<qint64>(out.size())) < 0) return false;
      out.clear();
    }
  }
  return file.write(out.data(), static_cast<qint64>(out.size())) >= 0;
}

void WarmCache(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  while (!file.read(1 << 20).isEmpty()) {
  }
}

bool AllMeasured(const QListWidget& list) {
  for (int row = 0; row < list.count(); ++row) {
    if (!list.item(row)->data(sonelka::PlaylistLevels::TextRole).isValid()) return false;
  }
  return true;
}

// Times every event the window handles; keeps the longest.
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    const int type = event->type();
    // Taken first: a receiver may delete itself (a single-shot timer does).
    const char* className = receiver->metaObject()->className();
    const Clock::time_point begin = Clock::now();
    const bool result = QApplication::notify(receiver, event);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    if (ms > longestMs) {
      longestMs = ms;
      longestType = type;
      longestReceiver = className;
    }
    return result;
  }
  double longestMs = 0;
  int longestType = 0;
  std::string longestReceiver;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TimedApplication application(argc, argv);
  const auto synchronizer = platform::qt::InstallQtSynchronizer();
  platform::SetMessageHandler(
      [](const std::string& text) { std::fprintf(stderr, "message: %s\n", text.c_str()); });
  QTemporaryDir temp;  // honours TMPDIR
  const QString dir = QDir::cleanPath(temp.path());
  std::fprintf(stderr, "writing 74 minutes of titles...\n");
  QStringList names;
  for (int i = 0; i < kTitles; ++i) {
    names << QString("title%1.wav").arg(i, 2, 10, QChar('0'));
    if (!WriteTitle(dir + '/' + names.back(), i)) return 1;
    WarmCache(dir + '/' + names.back());
  }

  StartDir = QFile::encodeName(dir).toStdString();
  TForm1 form;
  form.ShowAndActivate();
  QApplication::processEvents();

  const Clock::time_point start = Clock::now();
  for (const QString& name : names) {
    const auto found = form.FileListBox1->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) return 1;
    form.FileListBox1->setCurrentItem(found.front());
    form.AddButtonClick(form.AddButton);
  }
  Clock::time_point last = Clock::now();
  double stallMs = 0;
  double stallAt = 0;  // when the longest stall ended, seconds after the start
  QTimer ticks;
  ticks.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    const double waited = std::chrono::duration<double, std::milli>(now - last).count() - kTickMs;
    if (waited > stallMs) {
      stallMs = waited;
      stallAt = std::chrono::duration<double>(now - start).count();
    }
    last = now;
    if (AllMeasured(*form.ListBox1)) QApplication::quit();
  });
  application.longestMs = 0;  // the showing and adding before are not watched
  ticks.start(kTickMs);
  QApplication::exec();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("levels_74min_s=%.1f\nlevels_stall_ms=%.1f\n", seconds, std::max(stallMs, 0.0));
  std::fprintf(stderr, "longest stall ended %.2f s after the start\n", stallAt);
  std::fprintf(stderr, "longest event: %.1f ms, type %d, to a %s\n", application.longestMs,
               application.longestType, application.longestReceiver.c_str());
  return 0;
}

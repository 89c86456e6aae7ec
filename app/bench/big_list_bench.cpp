// big_list_bench: what a long playlist costs the window's own thread, on the
// real window, with one 5-second title listed over and over in an M3U file
// (as a user's list of 10,000 or 100,000 entries brings it):
//
//   big_list_bench levels   a list of 10,000 opened, until every entry's
//                           levels are measured and shown: the main thread's
//                           CPU (the measuring runs on the pool's threads).
//                           Prints levels_10k_main_cpu_s, levels_10k_stall_ms.
//   big_list_bench open     a list of 100,000 opened: from the request to
//                           all entries shown (open_m3u_100k_ms), then on
//                           until every header is read; the longest stall
//                           over both is open_m3u_100k_stall_ms.
//   big_list_bench idle     what watching for stalls costs the main thread
//                           of an idle window (standard error).
//
// A stall is the longest turn of the event loop: from the first event it
// handles after waking to its going back to wait, as long as the window
// could not answer the user. It is timed around each event the application
// handles and by the event dispatcher's signals, so that watching wakes the
// window no more than the work does; a timer looks whether the work is
// done, every 5 ms while a list opens (for the time to all entries shown)
// and every 100 ms while levels are measured (for the CPU). On standard
// error: the event that took longest to handle, to tell one slow handler
// from many quick ones in a turn, and how long the total's tooltip took to
// work out the list's loudness.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "app/PlaylistCommands.h"
#include "app/PlaylistInfo.h"
#include "app/PlaylistLevels.h"
#include "app/QelMMP2.h"
#include "platform/MessageHook.h"
#include "platform/qt/QtSynchronizer.h"
#include "wave/WavHeader.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;
constexpr int kTickMs = 5;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double ThreadCpuS() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// 5 s of a 440 Hz sine at -14 dBFS, swelling: loudness and peaks to measure.
void WriteTitle(const QString& path) {
  constexpr int kFrames = 5 * kRate;
  std::string out = wave::PcmWavHeader(2, kRate, 16, kFrames * 4);
  const double level = std::pow(10.0, -14.0 / 20) * 32767;
  for (int frame = 0; frame < kFrames; ++frame) {
    const double t = static_cast<double>(frame) / kRate;
    const double swell = 0.6 + 0.4 * std::sin(2 * std::numbers::pi * 0.5 * t);
    const auto sample = static_cast<std::uint16_t>(
        std::lround(level * swell * std::sin(2 * std::numbers::pi * 440 * t)));
    wave::PutLittleEndian(out, sample, 2);
    wave::PutLittleEndian(out, sample, 2);
  }
  std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << out;
}

// dir/list.m3u8 naming dir/title.wav `entries` times.
QString WriteList(const QString& dir, int entries) {
  WriteTitle(dir + "/title.wav");
  std::string list = "#EXTM3U\n";
  for (int i = 0; i < entries; ++i) list += "#EXTINF:5,title\ntitle.wav\n";
  const QString path = dir + "/list.m3u8";
  std::ofstream(QFile::encodeName(path).toStdString()) << list;
  return path;
}

// Times every event the window handles, the longest one, and the longest
// turn of the event loop.
class TimedApplication : public QApplication {
 public:
  TimedApplication(int& argc, char** argv) : QApplication(argc, argv) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    // A turn ends when the dispatcher has handled what woke it.
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
      if (turnBegan_) {
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - turnBegin_).count();
        StallMs = std::max(StallMs, ms);
      }
      turnBegan_ = false;
    });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                     [this] { turnBegan_ = false; });
  }
  bool notify(QObject* receiver, QEvent* event) override {
    const int type = event->type();
    // Taken first: a receiver may delete itself (a single-shot timer does).
    const char* className = receiver->metaObject()->className();
    const Clock::time_point begin = Clock::now();
    if (!turnBegan_) {
      turnBegan_ = true;
      turnBegin_ = begin;
    }
    const bool result = QApplication::notify(receiver, event);
    const double ms = MsSince(begin);
    if (ms > LongestMs) {
      LongestMs = ms;
      LongestType = type;
      LongestReceiver = className;
    }
    return result;
  }
  void Reset() { StallMs = LongestMs = 0; }
  void Tell(const char* what) const {
    std::fprintf(stderr, "%s: longest event %.1f ms, type %d, to a %s\n", what, LongestMs,
                 LongestType, LongestReceiver.c_str());
  }
  double StallMs = 0;
  double LongestMs = 0;
  int LongestType = 0;
  std::string LongestReceiver;

 private:
  bool turnBegan_ = false;  // an event was handled since the dispatcher woke
  Clock::time_point turnBegin_;
};

TimedApplication& App() { return *static_cast<TimedApplication*>(qApp); }

// Serves the event loop until done(), asked every `everyMs`, holds.
void RunUntil(const std::function<bool()>& done, int everyMs) {
  QEventLoop loop;
  QTimer ticks;
  ticks.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  ticks.start(everyMs);
  if (!done()) loop.exec();
}

std::unique_ptr<TForm1> OpenWindow(const QString& folder) {
  platform::SetMessageHandler(
      [](const std::string& text) { std::fprintf(stderr, "message: %s\n", text.c_str()); });
  StartDir = QFile::encodeName(folder).toStdString();
  auto form = std::make_unique<TForm1>();
  form->ShowAndActivate();
  QApplication::processEvents();
  App().Reset();  // the showing is not watched
  return form;
}

bool AllMeasured(const QListWidget& list) {
  for (int row = 0; row < list.count(); ++row) {
    if (!list.item(row)->data(sonelka::PlaylistLevels::TextRole).isValid()) return false;
  }
  return true;
}

int Levels(const QString& dir) {
  constexpr int kEntries = 10000;
  const QString list = WriteList(dir, kEntries);
  auto form = OpenWindow(dir);
  const Clock::time_point start = Clock::now();
  const double cpuBefore = ThreadCpuS();
  form->Commands().AddPaths({list});
  double headersCpu = -1;  // when every header was known
  RunUntil(
      [&] {
        if (form->Commands().Pending() != 0 || form->Playlist().ReadsInFlight() != 0 ||
            form->ListBox1->count() != kEntries) {
          return false;
        }
        if (headersCpu < 0) headersCpu = ThreadCpuS() - cpuBefore;
        // The scan of every entry only once nothing is under way any more.
        return !form->Levels().Busy() && AllMeasured(*form->ListBox1);
      },
      100);
  const double cpu = ThreadCpuS() - cpuBefore;
  std::fprintf(stderr, "levels: %.2f s of the main thread's CPU until every header was read\n",
               headersCpu);
  // The list's loudness is worked out when its tooltip is first asked for.
  const Clock::time_point asked = Clock::now();
  const QString toolTip = form->Levels().TotalToolTip();
  std::fprintf(stderr, "levels: the total's tooltip took %.1f ms: %s\n", MsSince(asked),
               toolTip.toStdString().c_str());
  std::fprintf(stderr, "levels: %d entries measured in %.0f s; %d measured, %d not measurable\n",
               form->ListBox1->count(), MsSince(start) / 1000, form->Levels().Disc().Measured,
               form->Levels().Disc().Unmeasurable);
  App().Tell("levels");
  std::printf("levels_10k_main_cpu_s=%.2f\nlevels_10k_stall_ms=%.1f\n", cpu, App().StallMs);
  return 0;
}

// What the watching itself costs the main thread, over 30 s of an idle window.
int Idle(const QString& dir) {
  auto form = OpenWindow(dir);
  const Clock::time_point start = Clock::now();
  const double cpuBefore = ThreadCpuS();
  RunUntil([&] { return MsSince(start) > 30000; }, 100);
  std::fprintf(stderr, "idle: watching costs the main thread %.2f ms a second\n",
               (ThreadCpuS() - cpuBefore) * 1000 / (MsSince(start) / 1000));
  return 0;
}

int Open(const QString& dir) {
  constexpr int kEntries = 100000;
  const QString list = WriteList(dir, kEntries);
  auto form = OpenWindow(dir);
  const Clock::time_point start = Clock::now();
  form->Commands().AddPaths({list});
  RunUntil([&] { return form->Commands().Pending() == 0; }, kTickMs);
  const double shownMs = MsSince(start);
  RunUntil(
      [&] {
        return form->Playlist().ReadsInFlight() == 0 && form->Playlist().Total().Pending == 0;
      },
      kTickMs);
  std::fprintf(stderr, "open: %d entries shown, every header read after %.0f ms\n",
               form->ListBox1->count(), MsSince(start));
  App().Tell("open");
  const double stallMs = App().StallMs;
  // What one layout of the whole list costs, the disc's and the view's.
  const Clock::time_point layOut = Clock::now();
  form->Playlist().SetPause(disc::Pause::None);
  form->Playlist().Update();
  const double discMs = MsSince(layOut);
  const Clock::time_point view = Clock::now();
  form->ListBox1->doItemsLayout();
  std::fprintf(stderr, "open: one layout of the disc %.1f ms, of the view %.1f ms\n", discMs,
               MsSince(view));
  std::printf("open_m3u_100k_ms=%.0f\nopen_m3u_100k_stall_ms=%.1f\n", shownMs, stallMs);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TimedApplication application(argc, argv);
  const auto synchronizer = platform::qt::InstallQtSynchronizer();
  const std::string mode = argc > 1 ? argv[1] : "";
  QTemporaryDir temp;  // honours TMPDIR
  const QString dir = QDir::cleanPath(temp.path());
  if (mode == "levels") return Levels(dir);
  if (mode == "open") return Open(dir);
  if (mode == "idle") return Idle(dir);
  std::fprintf(stderr, "usage: %s levels | open | idle\n", argv[0]);
  return 2;
}

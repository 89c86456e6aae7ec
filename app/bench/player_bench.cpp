// Figures of the real window, TForm1, one figure per process run:
//
//   player_bench cpu     CPU time of the process per second of a 60 s title
//                        played in real time through SDL (run it with
//                        SDL_AUDIODRIVER=dummy); the Qt event loop serves
//                        the engine as in the program. Play starts once the
//                        title's levels are measured, whose CPU time comes
//                        apart: play_levels_cpu_ms.
//   player_bench rss MB  peak resident memory while a title of MB megabytes
//                        plays to its end on the manual output, as fast as
//                        the engine can refill it (real time would take
//                        100 minutes for 1 GB); the capture is dropped after
//                        every slice, so only the player's own memory counts.
//   player_bench gap     silence between the last sample of one title and
//                        the first of the next, in real time through SDL's
//                        disk driver; the titles' data ends mid-half.
//   player_bench list    showing a folder of 10,000 WAV and 10,000 other files.
//   player_bench add     adding 10,000 titles one by one with AddButtonClick.
//   player_bench open    opening a playlist file of 1,000 titles: from the
//                        request to all entries shown (their lengths may
//                        still be read then).
//   player_bench move    moving an entry of a list of 10,000 from one end
//                        to the other, with the disc laid out anew.
//
// Each prints name=value lines; bench/run takes the medians.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/DirectoryListBox.h"
#include "app/FileListBox.h"
#include "app/PlaylistCommands.h"
#include "app/PlaylistInfo.h"
#include "app/PlaylistLevels.h"
#include "app/QelMMP2.h"
#include "dsound/Output.h"
#include "platform/MessageHook.h"
#include "platform/Synchronize.h"
#include "platform/qt/QtSynchronizer.h"
#include "sound/TDSoundStreamBuffer.h"
#include "testsupport/TestSynchronizer.h"
#include "wave/WavHeader.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kFrameBytes = 4;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A 16-bit stereo title whose every sample is `value` (0: a sparse file).
void WriteTitle(const QString& path, double seconds, std::int16_t value) {
  const auto frames = static_cast<std::uint64_t>(seconds * kRate);
  std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
  out << wave::PcmWavHeader(2, kRate, 16, static_cast<std::uint32_t>(frames * kFrameBytes));
  if (value == 0) {
    out.close();
    const int fd = open(QFile::encodeName(path).constData(), O_WRONLY);
    if (fd >= 0) {
      if (ftruncate(fd, static_cast<off_t>(44 + frames * kFrameBytes)) != 0)
        std::perror("ftruncate");
      close(fd);
    }
    return;
  }
  std::vector<std::int16_t> chunk(2 * kRate, value);
  for (std::uint64_t done = 0; done < frames; done += kRate) {
    const std::uint64_t n = std::min<std::uint64_t>(kRate, frames - done);
    out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(n * 4));
  }
}

void Touch(const QString& path) {
  const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0644);
  if (fd >= 0) close(fd);
}

// The window opened on `folder`, message boxes written to standard error.
std::unique_ptr<TForm1> OpenWindow(const QString& folder) {
  platform::SetMessageHandler(
      [](const std::string& text) { std::fprintf(stderr, "message: %s\n", text.c_str()); });
  StartDir = QFile::encodeName(folder).toStdString();
  auto form = std::make_unique<TForm1>();
  form->ShowAndActivate();
  return form;
}

void AddTitle(TForm1& form, const QString& name) {
  const auto found = form.FileListBox1->findItems(name, Qt::MatchExactly);
  if (found.isEmpty()) return;
  form.FileListBox1->setCurrentItem(found.front());
  form.AddButtonClick(form.AddButton);
}

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs the event loop, as the program does, for the given time.
void RunFor(double seconds) {
  QTimer::singleShot(static_cast<int>(seconds * 1000), qApp, &QApplication::quit);
  QApplication::exec();
}

// Runs the event loop until done() holds or `seconds` pass, looking every
// 10 ms: a loop that only polls would spend a core on looking.
template <typename Done>
bool RunUntil(Done done, double seconds) {
  const auto start = Clock::now();
  QEventLoop loop;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (done() || MsSince(start) > seconds * 1000) loop.quit();
  });
  timer.start(10);
  if (!done()) loop.exec();
  return done();
}

int PlayCpu(const QString& dir) {
  constexpr double kSeconds = 60;
  WriteTitle(dir + "/title.wav", kSeconds, 1000);
  const auto synchronizer = platform::qt::InstallQtSynchronizer();
  auto form = OpenWindow(dir);
  // The title's levels are measured in the background once its header is
  // read: a cost of adding it, not of playing it.
  const double levelsBefore = CpuMs();
  const auto levelsStart = Clock::now();
  AddTitle(*form, "title.wav");
  const bool measured = RunUntil(
      [&] {
        const auto& disc = form->Levels().Disc();
        return disc.Measured + disc.Unmeasurable > 0 && !form->Levels().Busy();
      },
      60);
  const double levelsMs = CpuMs() - levelsBefore;
  std::fprintf(stderr, "cpu: levels %s after %.0f ms\n", measured ? "measured" : "NOT measured",
               MsSince(levelsStart));
  std::printf("play_levels_cpu_ms=%.1f\n", levelsMs);
  const double cpuBefore = CpuMs();
  form->StartButton->click();
  RunFor(kSeconds);
  const double cpuMs = CpuMs() - cpuBefore;
  // The refills have read all but the last buffer's worth: it streamed.
  const TWaveFile& wave = form->StreamBuffer->WaveFile;
  std::fprintf(stderr, "cpu: playing %d, %.1f s of the title read\n",
               form->StreamBuffer->Playing() ? 1 : 0,
               wave.Stream ? static_cast<double>(wave.Stream->Position() - wave.DataStart) /
                                 double(kRate * kFrameBytes)
                           : -1.0);
  std::printf("play_cpu_ms_per_s=%.2f\n", cpuMs / kSeconds);
  form.reset();
  synchronizer->Close();
  return 0;
}

long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

int PlayRss(const QString& dir, double megabytes) {
  const double seconds = megabytes * 1e6 / (kRate * kFrameBytes);
  WriteTitle(dir + "/title.wav", seconds, 0);
  auto sync = std::make_shared<platform::TestSynchronizer>();
  platform::SetSynchronizer(sync);
  auto output = dsound::UseManualOutput();
  auto form = OpenWindow(dir);
  AddTitle(*form, "title.wav");
  form->StartButton->click();
  // Half a second a slice: the refill of a half comes before the cursor
  // returns to it, as with the real output.
  const auto frames = static_cast<std::uint64_t>((seconds + 2) * kRate);
  int titleEnds = 0;
  for (std::uint64_t done = 0; done < frames; done += kRate / 2) {
    const bool draining = form->StreamBuffer->EofCount > 0;
    output->Advance(kRate / 2);
    output->TakeCaptured();
    sync->PumpUntilQuiet();
    if (draining && form->StreamBuffer->EofCount == 0) ++titleEnds;  // it started again
  }
  // One end: the title was streamed to its end, and no sooner.
  std::fprintf(stderr, "rss: %d title end(s) in %.0f s of sound\n", titleEnds, seconds + 2);
  std::printf("rss_mb=%.2f\n", static_cast<double>(PeakResidentKb()) / 1024.0);
  form.reset();
  sync->PumpUntilQuiet();
  sync->Close();
  return 0;
}

// Reads SDL's disk output: 16-bit stereo in host order.
std::vector<std::int16_t> ReadSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

int Gap(const QString& dir) {
  // 3.5 s: the data ends in the middle of a one-second half.
  WriteTitle(dir + "/a.wav", 3.5, 1000);
  WriteTitle(dir + "/b.wav", 3.5, 2000);
  const char* out = std::getenv("SDL_DISKAUDIOFILE");
  if (!out) {
    std::fprintf(stderr, "gap: run with SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE\n");
    return 2;
  }
  const auto synchronizer = platform::qt::InstallQtSynchronizer();
  auto form = OpenWindow(dir);
  AddTitle(*form, "a.wav");
  AddTitle(*form, "b.wav");
  form->StartButton->click();
  RunFor(5.5);
  form.reset();
  synchronizer->Close();
  dsound::CloseDeviceOutput();
  const auto samples = ReadSamples(out);
  std::size_t lastA = 0, firstB = 0;
  for (std::size_t f = 0; 2 * f + 1 < samples.size(); ++f) {
    if (samples[2 * f] == 1000) lastA = f;
    if (samples[2 * f] == 2000 && !firstB) firstB = f;
  }
  if (!lastA || firstB <= lastA) {
    std::fprintf(stderr, "gap: the titles were not found in the output\n");
    return 1;
  }
  std::printf("gap_ms=%.1f\n", static_cast<double>(firstB - lastA - 1) * 1000.0 / kRate);
  return 0;
}

QString BigFolder(const QString& dir) {
  const QString folder = dir + "/big";
  QDir().mkpath(folder);
  for (int i = 0; i < 10000; ++i) {
    Touch(folder + QString("/track%1.wav").arg(i, 5, 10, QChar('0')));
    Touch(folder + QString("/note%1.txt").arg(i, 5, 10, QChar('0')));
  }
  return folder;
}

template <typename Step>
double MedianMs(Step step, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(step());
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

int List(const QString& dir) {
  const QString folder = BigFolder(dir);
  auto form = OpenWindow(dir);
  const double ms = MedianMs(
      [&] {
        form->DirectoryListBox1->SetDirectory(dir);
        QApplication::processEvents();
        const auto start = Clock::now();
        form->DirectoryListBox1->SetDirectory(folder);
        QApplication::processEvents();  // what the change leaves for the event loop
        return MsSince(start);
      },
      7);
  std::fprintf(stderr, "list: %d files shown\n", form->FileListBox1->count());
  std::printf("list_10k_ms=%.2f\n", ms);
  return 0;
}

int Add(const QString& dir) {
  const QString folder = BigFolder(dir);
  auto form = OpenWindow(folder);
  double ms = 0;
  for (int i = 0; i < form->FileListBox1->count(); ++i) {
    form->FileListBox1->setCurrentRow(i);  // the user's selection is not the handler's
    const auto start = Clock::now();
    form->AddButtonClick(form->AddButton);
    ms += MsSince(start);
  }
  const auto start = Clock::now();
  QApplication::processEvents();
  ms += MsSince(start);
  std::fprintf(stderr, "add: %d titles in the playlist\n", form->ListBox1->count());
  std::printf("add_10k_ms=%.2f\n", ms);
  return 0;
}

// Serves the event loop until done() holds.
template <typename Done>
void ServeUntil(Done done) {
  while (!done()) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

int OpenList(const QString& dir) {
  const QString folder = dir + "/titles";
  QDir().mkpath(folder);
  std::string list = "#EXTM3U\n";
  for (int i = 0; i < 1000; ++i) {
    const QString name = QString("title%1.wav").arg(i, 4, 10, QChar('0'));
    WriteTitle(folder + '/' + name, 1.0, 0);
    list += "#EXTINF:1,title\ntitles/" + name.toStdString() + "\n";
  }
  std::ofstream(QFile::encodeName(dir + "/list.m3u8").toStdString()) << list;
  auto form = OpenWindow(dir);
  const double ms = MedianMs(
      [&] {
        form->DelAllButtonClick(form->DelAllButton);
        QApplication::processEvents();
        const auto start = Clock::now();
        form->Commands().AddPaths({dir + "/list.m3u8"});
        ServeUntil([&] { return form->Commands().Pending() == 0; });
        return MsSince(start);
      },
      5);
  std::fprintf(stderr, "open: %d titles in the playlist\n", form->ListBox1->count());
  std::printf("open_m3u_1k_ms=%.2f\n", ms);
  return 0;
}

int Move(const QString& dir) {
  auto form = OpenWindow(dir);
  // Files that do not exist: each is known as refused once read, which is
  // all the layout needs.
  for (int i = 0; i < 10000; ++i) form->AddTitle(dir + QString("/t%1.wav").arg(i));
  ServeUntil([&] { return form->Playlist().ReadsInFlight() == 0; });
  // The levels measured in the background would land among the moves.
  ServeUntil([&] { return !form->Levels().Busy(); });
  QApplication::processEvents();
  int from = 0;
  const double ms = MedianMs(
      [&] {
        const int to = 9999 - from;
        const auto start = Clock::now();
        form->MoveEntry(from, to);
        QApplication::processEvents();  // the new layout
        from = to;
        return MsSince(start);
      },
      21);
  std::fprintf(stderr, "move: %d titles, %zu tracks laid out\n", form->ListBox1->count(),
               form->Playlist().Layout().Tracks.size());
  std::printf("move_10k_ms=%.3f\n", ms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  QTemporaryDir temp;
  const QString dir = QDir::cleanPath(temp.path());
  if (mode == "cpu") return PlayCpu(dir);
  if (mode == "rss" && argc > 2) return PlayRss(dir, std::atof(argv[2]));
  if (mode == "gap") return Gap(dir);
  if (mode == "list") return List(dir);
  if (mode == "add") return Add(dir);
  if (mode == "open") return OpenList(dir);
  if (mode == "move") return Move(dir);
  std::fprintf(stderr, "usage: %s cpu | rss MEGABYTES | gap | list | add | open | move\n", argv[0]);
  return 2;
}

// Projects on the real window, TForm1, with a full disc of 99 titles (the
// most a CD holds), each a 4-minute CD-audio file (sparse: no disk, no time
// to write):
//
//   project_bench open   from "Projekt öffnen" to all 99 entries shown, the
//                        list it replaces holding the same 99 (what a user
//                        reopening a disc meets); the headers may still be
//                        read then, as for a playlist file.
//   project_bench save   "Projekt speichern" of the 99, through its
//                        temporary file and rename.
//
// Each prints name=value lines, the median of several runs; bench/run takes
// the medians of those.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/PlaylistCommands.h"
#include "app/PlaylistInfo.h"
#include "app/ProjectCommands.h"
#include "app/QelMMP2.h"
#include "platform/MessageHook.h"
#include "wave/WavHeader.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTitles = 99;
constexpr std::uint32_t kTitleBytes = 4 * 60 * 44100 * 4;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename Step>
double MedianMs(Step step, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(step());
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

template <typename Done>
void ServeUntil(Done done) {
  while (!done()) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void WriteTitle(const QString& path) {
  const std::string name = QFile::encodeName(path).toStdString();
  std::ofstream(name, std::ios::binary) << wave::PcmWavHeader(2, 44100, 16, kTitleBytes);
  const int fd = ::open(name.c_str(), O_WRONLY);
  if (fd < 0) return;
  if (::ftruncate(fd, static_cast<off_t>(44 + kTitleBytes)) != 0) std::perror("ftruncate");
  ::close(fd);
}

// The window on dir with the 99 titles in its list, their headers read.
std::unique_ptr<TForm1> FullWindow(const QString& dir) {
  QDir().mkpath(dir + "/titles");
  platform::SetMessageHandler(
      [](const std::string& text) { std::fprintf(stderr, "message: %s\n", text.c_str()); });
  StartDir = QFile::encodeName(dir).toStdString();
  auto form = std::make_unique<TForm1>();
  form->ShowAndActivate();
  for (int i = 0; i < kTitles; ++i) {
    const QString path = dir + QString("/titles/%1 Titel.wav").arg(i + 1, 2, 10, QChar('0'));
    WriteTitle(path);
    form->AddTitle(path);
  }
  ServeUntil([&] { return form->Playlist().ReadsInFlight() == 0; });
  return form;
}

int Open(const QString& dir) {
  auto form = FullWindow(dir);
  const QString project = dir + "/disc.sonelka";
  form->Commands().Projects().Save(project);
  const double ms = MedianMs(
      [&] {
        QApplication::processEvents();
        const auto start = Clock::now();
        form->Commands().Projects().Open(project);
        ServeUntil([&] { return form->Commands().Pending() == 0; });
        QApplication::processEvents();  // what adding left for the event loop
        const double took = MsSince(start);
        ServeUntil([&] { return form->Playlist().ReadsInFlight() == 0; });
        return took;
      },
      9);
  std::fprintf(stderr, "open: %d titles in the playlist\n", form->ListBox1->count());
  std::printf("project_open_99_ms=%.2f\n", ms);
  return form->ListBox1->count() == kTitles ? 0 : 1;
}

int Save(const QString& dir) {
  auto form = FullWindow(dir);
  const QString project = dir + "/disc.sonelka";
  bool saved = true;
  const double ms = MedianMs(
      [&] {
        const auto start = Clock::now();
        saved = form->Commands().Projects().Save(project) && saved;
        return MsSince(start);
      },
      21);
  std::fprintf(stderr, "save: %lld bytes\n", static_cast<long long>(QFile(project).size()));
  std::printf("project_save_99_ms=%.3f\n", ms);
  return saved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  QTemporaryDir temp;
  const QString dir = QDir::cleanPath(temp.path());
  if (mode == "open") return Open(dir);
  if (mode == "save") return Save(dir);
  std::fprintf(stderr, "usage: %s open | save\n", argv[0]);
  return 2;
}

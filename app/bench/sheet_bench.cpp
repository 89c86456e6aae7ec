// A CUE sheet opened on the real window, TForm1: a single-file image of 99
// tracks (the most a CD holds; 45 s each, 74 minutes in one sparse WAV
// file: no disk, no time to write), its gaps as INDEX 00, opened in place
// of the list holding the same 99 (what a user reopening a disc meets), to
// all entries shown; the headers may still be read then, as for a project.
// Prints open_cue_99_ms=, the median of several runs.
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
#include "disc/Texts.h"
#include "platform/MessageHook.h"
#include "wave/WavHeader.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTracks = 99;
constexpr std::int64_t kTrackSectors = 45 * 75;
constexpr std::uint32_t kImageBytes = kTracks * kTrackSectors * 2352;

template <typename Done>
void ServeUntil(Done done) {
  while (!done()) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

void WriteImage(const std::string& name) {
  std::ofstream(name, std::ios::binary) << wave::PcmWavHeader(2, 44100, 16, kImageBytes);
  const int fd = ::open(name.c_str(), O_WRONLY);
  if (fd < 0) return;
  if (::ftruncate(fd, static_cast<off_t>(44 + kImageBytes)) != 0) std::perror("ftruncate");
  ::close(fd);
}

// As EAC writes an image's sheet: CD-TEXT, and a 2 s gap inside the image
// before every track after the first.
std::string ImageSheet() {
  std::string text = "PERFORMER \"Kapelle\"\nTITLE \"Alles\"\nFILE \"Alles.wav\" WAVE\n";
  for (int t = 0; t < kTracks; ++t) {
    const std::string number = (t < 9 ? "0" : "") + std::to_string(t + 1);
    text += "  TRACK " + number + " AUDIO\n    TITLE \"Titel " + number +
            "\"\n    PERFORMER \"Kapelle\"\n";
    if (t > 0) text += "    INDEX 00 " + disc::MsfText(t * kTrackSectors - 150) + "\n";
    text += "    INDEX 01 " + disc::MsfText(t * kTrackSectors) + "\n";
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QTemporaryDir temp;
  const QString dir = QDir::cleanPath(temp.path());
  const std::string folder = QFile::encodeName(dir).toStdString();
  WriteImage(folder + "/Alles.wav");
  std::ofstream(folder + "/Alles.cue", std::ios::binary) << ImageSheet();
  platform::SetMessageHandler(
      [](const std::string& text) { std::fprintf(stderr, "message: %s\n", text.c_str()); });
  StartDir = folder;
  auto form = std::make_unique<TForm1>();
  form->ShowAndActivate();
  const QString sheet = dir + "/Alles.cue";
  const auto open = [&] {
    QApplication::processEvents();
    const auto start = Clock::now();
    form->Commands().AddPaths({sheet});
    ServeUntil([&] { return form->Commands().Pending() == 0; });
    QApplication::processEvents();  // what adding left for the event loop
    const double took = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ServeUntil([&] { return form->Playlist().ReadsInFlight() == 0; });
    return took;
  };
  std::fprintf(stderr, "first open, into an empty list: %.2f ms\n", open());
  std::vector<double> times;
  for (int i = 0; i < 9; ++i) times.push_back(open());
  std::sort(times.begin(), times.end());
  const bool whole = form->ListBox1->count() == kTracks &&
                     form->Playlist().Disc().Count() == static_cast<std::size_t>(kTracks) &&
                     form->Playlist().Disc().At(kTracks - 1).Choice.PregapFrames == 150 * 588;
  std::fprintf(stderr, "open: %d entries, %s\n", form->ListBox1->count(),
               whole ? "every track a range of the image" : "NOT the image's tracks");
  std::printf("open_cue_99_ms=%.2f\n", times[times.size() / 2]);
  return whole ? 0 : 1;
}

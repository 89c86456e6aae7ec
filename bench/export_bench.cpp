// The export for burners. Prints
//   export_74min_s    a list of 20 CD-audio titles, 74 minutes in all,
//                     exported (sheets and list only: no copies), median
//   copy_x_realtime   a 60 s 48 kHz title made CD-ready (libsoxr on one
//                     core, dither), in multiples of real time, median
// The CD-audio titles are sparse files: a real header, then a hole as long
// as the samples, so the benchmark reads what the export reads (headers)
// without 780 MB of disk.
#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "disc/Export.h"
#include "testsupport/TempFolder.h"

namespace {

constexpr int kRuns = 5;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void WriteSparseCdTitle(const std::string& path, std::int64_t frames) {
  const std::uint32_t data = static_cast<std::uint32_t>(frames * 4);
  unsigned char h[44] = {'R',  'I',  'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V',  'E',  'f', 'm',
                         't',  ' ',  16,  0,   0, 0, 1,  0, 2,   0,   0x44, 0xAC, 0,   0,
                         0x10, 0xB1, 2,   0,   4, 0, 16, 0, 'd', 'a', 't',  'a'};
  for (int i = 0; i < 4; ++i) {
    h[4 + i] = static_cast<unsigned char>((data + 36) >> (8 * i));
    h[40 + i] = static_cast<unsigned char>(data >> (8 * i));
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ::write(fd, h, sizeof h) != sizeof h || ::ftruncate(fd, 44 + data) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ::close(fd);
}

void Write48k(const std::string& path, int seconds) {
  SF_INFO info{};
  info.samplerate = 48000;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  std::vector<short> block(48000 * 2);
  std::uint32_t x = 1;
  for (int s = 0; s < seconds; ++s) {
    for (std::size_t i = 0; i < block.size(); ++i) {
      x = x * 1664525u + 1013904223u;
      const double t = static_cast<double>(s * 48000 + static_cast<int>(i / 2)) / 48000;
      block[i] = static_cast<short>(12000 * std::sin(2 * M_PI * 440 * t) + (x >> 24) - 128);
    }
    sf_writef_short(file, block.data(), 48000);
  }
  sf_close(file);
}

double Seconds(const disc::ExportRequest& request) {
  const auto start = std::chrono::steady_clock::now();
  const disc::ExportReport report = disc::ExportDisc(request);
  const auto end = std::chrono::steady_clock::now();
  if (!report.Ok) {
    std::fprintf(stderr, "export failed: %s\n", report.Error.c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main() {
  testsupport::TempFolder folder("sonelka-export-bench");
  const std::string dir = folder.Path();
  std::filesystem::create_directories(dir + "/out");

  disc::ExportRequest list;
  list.Folder = dir + "/out";
  const std::int64_t each = 74 * 60 * 44100 / 20;
  for (int i = 0; i < 20; ++i) {
    list.Paths.push_back(dir + "/" + std::to_string(i) + " Titel.wav");
    WriteSparseCdTitle(list.Paths.back(), each + i * 37);
  }
  list.CdText = disc::ProposeCdText(list.Paths, "Bench");
  std::vector<double> runs;
  for (int run = 0; run < kRuns; ++run) runs.push_back(Seconds(list));
  std::printf("export_74min_s=%.4f\n", Median(runs));

  disc::ExportRequest copy;
  copy.Folder = dir + "/out";
  copy.Paths = {dir + "/48k.wav"};
  constexpr int kSeconds = 60;
  Write48k(copy.Paths[0], kSeconds);
  runs.clear();
  for (int run = 0; run < kRuns; ++run) runs.push_back(kSeconds / Seconds(copy));
  std::printf("copy_x_realtime=%.1f\n", Median(runs));
  return 0;
}

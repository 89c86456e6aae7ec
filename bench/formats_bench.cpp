// Titles in other formats. Prints
//   decode_flac_x_realtime  a 60 s FLAC title (music-like, 44,100 Hz, 16
//                           bits, stereo) counted by decoding it whole, as
//                           the playlist and the export count it, on one
//                           core, in multiples of real time, median
//   export_flac_74min_s     a list of 20 FLAC titles, 74 minutes in all,
//                           exported as `--export` does it: each counted by
//                           decoding, then converted into its CD-ready copy,
//                           median; never measured before (fresh files)
// `formats_bench decode` or `formats_bench export` prints the one figure
// alone, so that each may run on the cores its goal names.
#include <sndfile.h>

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

namespace fs = std::filesystem;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Tones under soft noise, so that FLAC compresses it as it does music.
void WriteFlac(const std::string& path, int seconds) {
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr));
    std::exit(1);
  }
  std::vector<short> block(44100 * 2);
  std::uint32_t x = 1;
  for (int s = 0; s < seconds; ++s) {
    for (std::size_t i = 0; i < block.size(); ++i) {
      x = x * 1664525u + 1013904223u;
      const double t = static_cast<double>(s) + static_cast<double>(i / 2) / 44100;
      const double tone = std::sin(2 * M_PI * 220 * t) +
                          0.5 * std::sin(2 * M_PI * 331 * t + static_cast<double>(i % 2));
      block[i] = static_cast<short>(9000 * tone + static_cast<int>(x >> 22) - 512);
    }
    sf_writef_short(file, block.data(), 44100);
  }
  sf_close(file);
}

template <typename F>
double Seconds(F&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each run counts a file of its own: a file once counted is not decoded again.
void Decode(const std::string& dir) {
  constexpr int kSeconds = 60;
  constexpr int kRuns = 5;
  WriteFlac(dir + "/decode.flac", kSeconds);
  std::vector<double> runs;
  for (int run = 0; run < kRuns; ++run) {
    const std::string path = dir + "/decode" + std::to_string(run) + ".flac";
    fs::copy_file(dir + "/decode.flac", path);
    runs.push_back(kSeconds / Seconds([&] {
                     if (!disc::ProbeSource(path)) std::exit(1);
                   }));
  }
  std::printf("decode_flac_x_realtime=%.1f\n", Median(runs));
}

int Export(const std::string& dir) {
  constexpr int kTitles = 20;
  constexpr int kTitleSeconds = 74 * 60 / kTitles;  // 3:42
  constexpr int kRuns = 3;
  WriteFlac(dir + "/title.flac", kTitleSeconds);
  fs::create_directories(dir + "/out");
  std::vector<double> runs;
  for (int run = 0; run < kRuns; ++run) {
    disc::ExportRequest request;
    request.Folder = dir + "/out";
    for (int i = 0; i < kTitles; ++i) {
      request.Paths.push_back(dir + "/" + std::to_string(run) + "-" + std::to_string(i) +
                              " Titel.flac");
      fs::copy_file(dir + "/title.flac", request.Paths.back());
    }
    request.CdText = disc::ProposeCdText(request.Paths, "Bench");
    disc::ExportReport report;
    runs.push_back(Seconds([&] { report = disc::ExportDisc(request); }));
    if (!report.Ok) {
      std::fprintf(stderr, "export failed: %s\n", report.Error.c_str());
      return 1;
    }
    for (const std::string& path : request.Paths) fs::remove(path);
  }
  std::printf("export_flac_74min_s=%.2f\n", Median(runs));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  testsupport::TempFolder folder("sonelka-formats-bench");
  if (only != "export") Decode(folder.Path());
  if (only != "decode") return Export(folder.Path());
  return 0;
}

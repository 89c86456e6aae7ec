// The read-back comparison of a 74-minute disc. Prints
//   verify_74min_s        the comparison of a BIN/CUE image of 20 titles
//                         (74 minutes with the pauses) with the titles, warm
//                         page cache
//   verify_x_realtime     the disc's playing time over verify_74min_s
//   verify_peak_mb        the process's peak resident memory meanwhile (the
//                         comparison streams: it should not grow with the disc)
// The titles and the image are written into a temporary folder first (about
// 1.6 GB) and removed at the end. Their samples are noise, never silence, so
// that the offset search and every comparison do the work real music makes.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "disc/Layout.h"
#include "disc/Texts.h"
#include "testsupport/TempFolder.h"
#include "verify/Verify.h"
#include "wave/WavHeader.h"

namespace {

constexpr int kTitles = 20;
constexpr std::int64_t kTitleFrames = 220 * disc::kCdRate;  // 20 x 220 s + 19 pauses: 74 min
constexpr std::int64_t kChunk = 1 << 16;

struct Noise {
  std::uint32_t state;
  std::int16_t Next() {
    state = state * 1664525u + 1013904223u;
    const auto s = static_cast<std::int16_t>(state >> 16);
    return s == 0 ? 1 : s;
  }
};

void Put(std::ofstream& out, std::int64_t frames, Noise* noise) {
  std::vector<std::int16_t> chunk(kChunk * 2);
  for (std::int64_t done = 0; done < frames;) {
    const std::int64_t n = std::min(kChunk, frames - done);
    for (std::int64_t i = 0; i < n * 2; ++i)
      chunk[static_cast<std::size_t>(i)] = noise ? noise->Next() : std::int16_t{0};
    out.write(reinterpret_cast<const char*>(chunk.data()), n * 4);
    done += n;
  }
}

double PeakMb() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main() {
  testsupport::TempFolder folder("sonelka-verify-bench");
  const std::string& dir = folder.Path();
  disc::ExportRequest request;
  request.WithCdText = false;
  std::ofstream bin(dir + "/disc.bin", std::ios::binary);
  std::string cue = "FILE \"disc.bin\" BINARY\n";
  std::int64_t sector = 0;
  for (int t = 0; t < kTitles; ++t) {
    const std::string path = dir + "/" + std::to_string(t + 1) + ".wav";
    request.Paths.push_back(path);
    std::ofstream wav(path, std::ios::binary);
    wav << wave::PcmWavHeader(2, disc::kCdRate, 16, static_cast<std::uint32_t>(kTitleFrames * 4));
    Noise forWav{static_cast<std::uint32_t>(t) * 7919u + 1};
    Noise forBin = forWav;
    Put(wav, kTitleFrames, &forWav);
    std::string number(t < 9 ? 1 : 0, '0');  // appended: GCC 12 warns falsely of "0" + ...
    number += std::to_string(t + 1);
    cue += "  TRACK " + number + " AUDIO\n";
    if (t > 0) {
      cue += "    INDEX 00 " + disc::MsfText(sector) + "\n";
      Put(bin, disc::kPauseSectors * disc::kFramesPerSector, nullptr);
      sector += disc::kPauseSectors;
    }
    cue += "    INDEX 01 " + disc::MsfText(sector) + "\n";
    Put(bin, kTitleFrames, &forBin);
    const std::int64_t sectors =
        (kTitleFrames + disc::kFramesPerSector - 1) / disc::kFramesPerSector;
    Put(bin, sectors * disc::kFramesPerSector - kTitleFrames, nullptr);
    sector += sectors;
  }
  bin.close();
  std::ofstream(dir + "/disc.cue") << cue;

  const double before = PeakMb();
  const auto start = std::chrono::steady_clock::now();
  const verify::VerifyReport report =
      verify::VerifyDisc(dir + "/disc.cue", verify::ExpectedDiscOf(request));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!report.Passed()) {
    std::fprintf(stderr, "%s\n", verify::ReportText(report).c_str());
    return 1;
  }
  const double played = static_cast<double>(sector) / disc::kSectorsPerSecond;
  std::printf("verify_74min_s=%.2f\nverify_x_realtime=%.0f\nverify_peak_mb=%.1f\n", seconds,
              played / seconds, PeakMb());
  std::fprintf(stderr, "(peak before the comparison: %.1f MB; disc %s)\n", before,
               disc::MsfText(sector).c_str());
  return 0;
}

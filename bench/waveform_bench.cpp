// The disc window's waveform and "Stille suchen" on one long recording: an
// 80-minute CD-audio WAV of 20 pieces (noise shaped like music) with 3 s of
// near silence between them, written to a temporary file and read once
// before, so the page cache is warm as after the window opened the title.
// Prints peaks_80min_s (the peaks of all 80 minutes, read in blocks as the
// window's pool does) and silence_marks_74min_s (the peaks of the first 74
// minutes and the marks at their silences), wall time, the median of runs.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "levels/Peaks.h"
#include "levels/Silence.h"
#include "wave/WavHeader.h"

namespace {

constexpr std::int64_t kRate = 44100;
constexpr std::int64_t kPieces = 20;
constexpr std::int64_t kPieceFrames = 80 * 60 * kRate / kPieces;
constexpr std::int64_t kGapFrames = 3 * kRate;  // the last 3 s of each piece
constexpr int kRuns = 3;

std::string WriteRecording() {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/sonelka-waveform-bench-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return "";
  const std::int64_t frames = kPieces * kPieceFrames;
  const std::string header =
      wave::PcmWavHeader(2, kRate, 16, static_cast<std::uint32_t>(frames * 4));
  bool ok = write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size());
  std::vector<std::int16_t> block(static_cast<std::size_t>(kRate) * 2);
  std::uint32_t x = 80;
  for (std::int64_t at = 0; at < frames && ok; at += kRate) {
    for (std::size_t i = 0; i < block.size(); ++i) {
      const std::int64_t frame = at + static_cast<std::int64_t>(i / 2);
      x = x * 1664525u + 1013904223u;
      const bool gap = frame % kPieceFrames >= kPieceFrames - kGapFrames;
      const int amplitude = gap ? 20 : 4000 + static_cast<int>(frame / 4410 % 16) * 1000;
      block[i] = static_cast<std::int16_t>(static_cast<int>(x >> 16) % (2 * amplitude) - amplitude);
    }
    const auto bytes = static_cast<ssize_t>(block.size() * 2);
    ok = write(fd, block.data(), static_cast<std::size_t>(bytes)) == bytes;
  }
  close(fd);
  if (!ok) unlink(path.c_str());
  return ok ? path : "";
}

template <typename Run>
double MedianSeconds(Run run) {
  std::vector<double> seconds;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

}  // namespace

int main() {
  const std::string path = WriteRecording();
  if (path.empty()) {
    std::fprintf(stderr, "waveform_bench: cannot write the recording\n");
    return 1;
  }
  levels::MeasurePeaks(path);  // into the page cache
  bool ok = true;
  const double peaks = MedianSeconds([&] {
    const levels::TTitlePeaks result = levels::MeasurePeaks(path);
    ok = ok && result.State == levels::TLevelsState::Measured &&
         result.Peaks.Frames == kPieces * kPieceFrames;
  });
  std::size_t marks = 0;
  const double silence = MedianSeconds([&] {
    const levels::TTitlePeaks result = levels::MeasurePeaks(path, 0, 74 * 60 * kRate);
    marks = levels::SilenceMarks(result.Peaks, {}).size();
  });
  unlink(path.c_str());
  // 74 minutes hold the first 18 pieces whole and their 18 silences, the
  // last cut off at the range's end.
  if (!ok || marks != 18) {
    std::fprintf(stderr, "waveform_bench: wrong result (%zu marks)\n", marks);
    return 1;
  }
  std::printf("peaks_80min_s=%.3f\n", peaks);
  std::printf("silence_marks_74min_s=%.3f\n", silence);
  return 0;
}

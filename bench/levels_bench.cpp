// Measures the levels of a 60 s CD-audio title (noise and tones, written to
// a temporary file) on one thread and prints how many times faster than
// real time that runs, with true peak as the window measures, and for
// comparison libebur128 alone on the same samples in memory, with and
// without true peak. Times are the measuring thread's CPU time, so other
// load on the machine does not count.
#include <ebur128.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "levels/Levels.h"
#include "wave/WavHeader.h"

namespace {

constexpr int kSeconds = 60;
constexpr std::uint32_t kRate = 44100;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Timed(const std::function<void()>& run) {
  const double start = ThreadSeconds();
  run();
  return ThreadSeconds() - start;
}

std::vector<std::int16_t> MusicLike() {
  std::mt19937 random(60);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(kSeconds) * kRate * 2);
  double lowPassed = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i / 2) / kRate;
    lowPassed += 0.15 * (static_cast<double>(random()) / std::mt19937::max() * 2 - 1 - lowPassed);
    const double v = 0.5 * (0.6 + 0.4 * std::sin(t)) * lowPassed +
                     0.2 * std::sin(2 * std::numbers::pi * 440 * t);
    samples[i] = static_cast<std::int16_t>(std::lround(v * 32767));
  }
  return samples;
}

std::string WriteTitle(const std::vector<std::int16_t>& samples) {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/sonelka-levels-bench-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return "";
  close(fd);
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::ofstream out(path, std::ios::binary);
  out << wave::PcmWavHeader(2, kRate, 16, dataBytes);
  out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
  return path;
}

double LibraryAlone(const std::vector<std::int16_t>& samples, int mode) {
  return Timed([&] {
    ebur128_state* state = ebur128_init(2, kRate, mode);
    const std::size_t block = 16384;
    for (std::size_t frame = 0; frame < samples.size() / 2; frame += block)
      ebur128_add_frames_short(state, samples.data() + frame * 2,
                               std::min(block, samples.size() / 2 - frame));
    double lufs = 0;
    ebur128_loudness_global(state, &lufs);
    ebur128_destroy(&state);
  });
}

}  // namespace

int main() {
  const std::vector<std::int16_t> samples = MusicLike();
  const std::string path = WriteTitle(samples);
  if (path.empty()) return 1;
  levels::MeasureTitle(path);  // the file into the page cache
  levels::TTitleLevels levels;
  const double measured = Timed([&] { levels = levels::MeasureTitle(path); });
  unlink(path.c_str());
  if (levels.State != levels::TLevelsState::Measured) {
    std::fprintf(stderr, "%s\n", levels.Reason.c_str());
    return 1;
  }
  const int loudness = EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_SAMPLE_PEAK;
  const double withPeak = LibraryAlone(samples, loudness | EBUR128_MODE_TRUE_PEAK);
  const double withoutPeak = LibraryAlone(samples, loudness);
  std::printf("levels_x_realtime=%.0f\n", kSeconds / measured);
  std::printf("ebur128_x_realtime=%.0f\n", kSeconds / withPeak);
  std::printf("ebur128_without_true_peak_x_realtime=%.0f\n", kSeconds / withoutPeak);
  return 0;
}

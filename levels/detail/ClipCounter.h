#pragma once
// Counts clipped runs: three or more consecutive samples of one channel at
// the same rail of full scale. A run that leaves one rail for the other is a
// jump, not a clip, and starts counting anew. Runs may cross blocks.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace levels::detail {

class TClipCounter {
 public:
  // The rails as the samples arrive (8-bit samples widened to 16 bits).
  TClipCounter(unsigned channels, std::int16_t high, std::int16_t low)
      : high_(high), low_(low), runs_(channels) {}

  void Count(const std::int16_t* frames, std::size_t count) {
    const std::size_t channels = runs_.size();
    for (std::size_t c = 0; c < channels; ++c) {
      TRun run = runs_[c];
      for (std::size_t i = 0; i < count; ++i) Step(run, frames[i * channels + c]);
      runs_[c] = run;
    }
  }
  std::int64_t Runs() const { return counted_; }

 private:
  static constexpr int kRunLength = 3;
  struct TRun {
    int rail = 0;  // +1 high, -1 low, 0 neither
    int length = 0;
  };

  void Step(TRun& run, std::int16_t sample) {
    const int rail = sample == high_ ? 1 : sample == low_ ? -1 : 0;
    if (rail == 0) {
      run = TRun{};
    } else if (rail == run.rail) {
      // Stops at the run length: a run may be billions of samples long.
      if (run.length < kRunLength && ++run.length == kRunLength) ++counted_;
    } else {
      run = TRun{rail, 1};
    }
  }

  std::int16_t high_;
  std::int16_t low_;
  std::vector<TRun> runs_;
  std::int64_t counted_ = 0;
};

}  // namespace levels::detail

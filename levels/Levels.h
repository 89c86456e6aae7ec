#pragma once
// Loudness, peaks and clipping of one title, measured with libebur128 over
// the samples the player's own wave reader delivers. Free of Qt. Any thread:
// every call works on data of its own, so titles may be measured side by side.
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace platform {
class TStream;
}

namespace levels {

namespace detail {
struct THistoryState;
}

// What a measured title leaves for the loudness of several titles taken
// together: its gating blocks, as 0.1 LU histograms of constant size (about
// 16 KB whatever the title's length). Copies share one immutable history;
// any thread may read it.
class TLoudnessHistory {
 public:
  TLoudnessHistory() = default;
  explicit TLoudnessHistory(std::shared_ptr<const detail::THistoryState> state)
      : state_(std::move(state)) {}
  bool Empty() const { return state_ == nullptr; }
  const detail::THistoryState* State() const { return state_.get(); }

 private:
  std::shared_ptr<const detail::THistoryState> state_;
};

enum class TLevelsState { Measured, Unmeasurable, Cancelled };

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

struct TTitleLevels {
  TLevelsState State = TLevelsState::Unmeasurable;
  // -inf for silence and for a title that stays below the -70 LUFS gate.
  double IntegratedLufs = kMinusInfinity;
  double RangeLu = 0;
  // The loudest channel; -inf for digital silence.
  double SamplePeakDbfs = kMinusInfinity;
  double TruePeakDbtp = kMinusInfinity;
  // Runs of three or more consecutive samples of one channel at the same
  // rail of full scale (16 bit: 32767 or -32768; 8 bit: 255 or 0).
  std::int64_t ClippedRuns = 0;
  std::int64_t Frames = 0;  // measured
  // Unmeasurable: "Pegel nicht messbar: " and why, in the window's language.
  std::string Reason;
  TLoudnessHistory History;  // Measured titles only
};

struct TMeasureOptions {
  // Checked before every block; set from any thread to stop within a block.
  const std::atomic<bool>* Cancel = nullptr;
  // Frames read and measured at once: the memory a measurement takes.
  std::int32_t BlockFrames = 16384;
  // Called on the measuring thread after each block with the frames done so
  // far and the title's frames. Tests change the file here; a raise makes the
  // title unmeasurable.
  std::function<void(std::int64_t done, std::int64_t total)> AfterBlock;
};

// Measures the WAV file at path. Never raises. A file that is changed,
// shortened or removed while it is measured is reported unmeasurable.
TTitleLevels MeasureTitle(const std::string& path, const TMeasureOptions& options = {}) noexcept;
// The same over any stream (without the check that the file stayed as it was).
TTitleLevels MeasureWave(std::unique_ptr<platform::TStream> stream,
                         const TMeasureOptions& options = {}) noexcept;

}  // namespace levels

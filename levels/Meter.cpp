#include "levels/detail/Meter.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace levels::detail {
namespace {

// Histograms keep a title's history at a constant size; they round block
// loudness to 0.1 LU bins, well inside the tenth the window shows.
constexpr int kMode = EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_SAMPLE_PEAK |
                      EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM;
// A finished state is shrunk to one channel at libebur128's lowest rate:
// that frees its sample buffers (2 MB for 3 s of stereo at 44.1 kHz) and
// keeps the history, which is all the loudness of several titles needs.
constexpr unsigned long kHistoryRate = 16;

double Decibels(double amplitude) {
  return amplitude > 0 ? 20 * std::log10(amplitude) : kMinusInfinity;
}

using PeakFunction = int (*)(ebur128_state*, unsigned int, double*);

double LoudestChannel(ebur128_state* state, PeakFunction peak) {
  double loudest = 0;
  for (unsigned c = 0; c < state->channels; ++c) {
    double value = 0;
    if (peak(state, c, &value) == EBUR128_SUCCESS) loudest = std::max(loudest, value);
  }
  return loudest;
}

}  // namespace

std::shared_mutex& LibraryLock() {
  static std::shared_mutex lock;
  return lock;
}

TMeter::TMeter(unsigned channels, unsigned long rate) {
  std::unique_lock lock(LibraryLock());
  state_ = ebur128_init(channels, rate, kMode);
}

TMeter::~TMeter() {
  if (state_) ebur128_destroy(&state_);
}

bool TMeter::Add(const std::int16_t* frames, std::size_t count) {
  std::shared_lock lock(LibraryLock());
  return ebur128_add_frames_short(state_, frames, count) == EBUR128_SUCCESS;
}

bool TMeter::Add(const float* frames, std::size_t count) {
  std::shared_lock lock(LibraryLock());
  return ebur128_add_frames_float(state_, frames, count) == EBUR128_SUCCESS;
}

bool TMeter::Finish(TTitleLevels& levels) {
  {
    std::shared_lock lock(LibraryLock());
    double lufs = kMinusInfinity;
    double range = 0;
    ebur128_loudness_global(state_, &lufs);
    ebur128_loudness_range(state_, &range);
    levels.IntegratedLufs = lufs;
    levels.RangeLu = range;
    levels.SamplePeakDbfs = Decibels(LoudestChannel(state_, ebur128_sample_peak));
    levels.TruePeakDbtp = Decibels(LoudestChannel(state_, ebur128_true_peak));
  }
  // On failure the state is invalid and must only be destroyed.
  if (ebur128_change_parameters(state_, 1, kHistoryRate) == EBUR128_ERROR_NOMEM) return false;
  levels.History = TLoudnessHistory(std::make_shared<const THistoryState>(state_));
  state_ = nullptr;
  return true;
}

}  // namespace levels::detail

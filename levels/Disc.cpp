/*
 * Reduces a list of title levels to one summary in a single pass, then holds single titles against
 * it. The pass gathers finite loudnesses for the median and spread, and borrowed history pointers
 * for the combined loudness. Marking needs the finished summary, so it comes second.
 */
#include "levels/Disc.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "levels/detail/Meter.h"

namespace levels {
namespace {

// Needs at least one value, as an empty vector would be indexed out of bounds. Sorts its own copy:
// -20, -14, -10, -9 gives (-14 + -10) / 2 = -12.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double LoudnessOver(std::vector<ebur128_state*>& states) {
  double lufs = kMinusInfinity;
  if (states.empty()) return lufs;
  std::shared_lock lock(detail::LibraryLock());
  // Only reads the histories, which are no longer written.
  ebur128_loudness_global_multiple(states.data(), states.size(), &lufs);
  return lufs;
}

}  // namespace

TDiscLevels MeasureDisc(std::span<const TTitleLevels> titles) {
  TDiscLevels disc;
  std::vector<double> loudness;
  std::vector<ebur128_state*> states;
  for (const TTitleLevels& title : titles) {
    if (title.State == TLevelsState::Unmeasurable) ++disc.Unmeasurable;
    if (title.State != TLevelsState::Measured) continue;
    ++disc.Measured;
    if (std::isfinite(title.IntegratedLufs)) loudness.push_back(title.IntegratedLufs);
    if (!title.History.Empty()) states.push_back(title.History.State()->State);
  }
  disc.IntegratedLufs = LoudnessOver(states);
  if (!loudness.empty()) {
    const auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
    disc.SpreadLu = *loudest - *quietest;
    // Comes after the spread, whose iterators point into the vector given away here.
    disc.MedianLufs = Median(std::move(loudness));
  }
  return disc;
}

// Reads only MedianLufs from disc, so TListTally can pass a summary with nothing else filled in.
TLevelMark MarkOf(const TTitleLevels& title, const TDiscLevels& disc) {
  TLevelMark mark;
  if (title.State != TLevelsState::Measured) return mark;
  mark.MedianLufs = disc.MedianLufs;
  mark.TruePeakDbtp = title.TruePeakDbtp;
  mark.ClippedRuns = title.ClippedRuns;
  // Without a finite median the distance would be infinite and mark the title louder. With a
  // median of -14, -10.5 is marked, -11 is not.
  if (std::isfinite(title.IntegratedLufs) && std::isfinite(disc.MedianLufs)) {
    mark.FromMedianLu = title.IntegratedLufs - disc.MedianLufs;
    if (mark.FromMedianLu > kMarkDistanceLu) mark.Reasons |= kMarkLouder;
    if (mark.FromMedianLu < -kMarkDistanceLu) mark.Reasons |= kMarkQuieter;
  }
  if (title.TruePeakDbtp > kMarkTruePeakDbtp) mark.Reasons |= kMarkTruePeak;
  if (title.ClippedRuns > 0) mark.Reasons |= kMarkClipped;
  return mark;
}

std::vector<TLevelMark> MarkTitles(std::span<const TTitleLevels> titles) {
  const TDiscLevels disc = MeasureDisc(titles);
  std::vector<TLevelMark> marks;
  marks.reserve(titles.size());
  for (const TTitleLevels& title : titles) marks.push_back(MarkOf(title, disc));
  return marks;
}

}  // namespace levels

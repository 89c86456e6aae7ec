#pragma once
// The levels of a playlist taken together, and which titles stand out from
// it. Plain data in, plain data out; any thread.
#include <span>
#include <vector>

#include "levels/Levels.h"

namespace levels {

struct TDiscLevels {
  int Measured = 0;      // titles measured (silent ones included)
  int Unmeasurable = 0;  // titles that could not be measured
  // All measured titles' gating blocks as one programme, as a disc plays
  // them (libebur128's loudness over several states). -inf when none is
  // louder than the -70 LUFS gate.
  double IntegratedLufs = kMinusInfinity;
  // Over the titles whose integrated loudness is finite; the mean of the
  // middle two for an even number. -inf when there are none.
  double MedianLufs = kMinusInfinity;
  // The loudest title's integrated loudness minus the quietest one's: how
  // far a listener has to reach for the volume. 0 for fewer than two.
  double SpreadLu = 0;
};

// Cancelled titles count for nothing: they are measured again later.
TDiscLevels MeasureDisc(std::span<const TTitleLevels> titles);

// Why a title is marked; several may hold at once.
enum TMarkReason : unsigned {
  kMarkLouder = 1u << 0,    // more than kMarkDistanceLu above the median
  kMarkQuieter = 1u << 1,   // more than kMarkDistanceLu below the median
  kMarkTruePeak = 1u << 2,  // true peak above kMarkTruePeakDbtp
  kMarkClipped = 1u << 3,   // at least one clipped run
};
constexpr double kMarkDistanceLu = 3.0;
constexpr double kMarkTruePeakDbtp = -0.1;

struct TLevelMark {
  unsigned Reasons = 0;     // TMarkReason bits; 0: not marked
  double FromMedianLu = 0;  // the title's loudness minus the median, when finite
  double MedianLufs = kMinusInfinity;
  double TruePeakDbtp = kMinusInfinity;
  std::int64_t ClippedRuns = 0;
};

// A measured title against its list. A title below the gate is silent, not
// quiet: it is left out of the median and not marked for its loudness.
TLevelMark MarkOf(const TTitleLevels& title, const TDiscLevels& disc);
// Every title of a list, in its order.
std::vector<TLevelMark> MarkTitles(std::span<const TTitleLevels> titles);

}  // namespace levels

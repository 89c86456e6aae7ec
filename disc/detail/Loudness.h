#pragma once
// Loudness matching of the export: each title measured as its CD-ready copy
// would sound, and the gain that brings it to the target.
#include <cstdint>
#include <functional>
#include <string>

#include "disc/Export.h"
#include "levels/Levels.h"

namespace disc::detail {

constexpr double kMatchToleranceLu = 0.5;  // titles this close are left as they are
constexpr double kMatchPeakDbtp = -1.0;    // no gain raises the true peak above it

struct LoudnessOutcome {
  bool Ok = false;
  bool Stopped = false;
  std::string Error;  // names the title
  levels::TTitleLevels Levels;
};
// progress gets the frames measured so far and returns false to stop.
LoudnessOutcome MeasureCd(const std::string& source, const SourceFormat& format,
                          const std::function<bool(std::int64_t)>& progress);

struct MatchGain {
  double Db = 0;         // to apply; 0 for none
  double WantedDb = 0;   // target less loudness
  bool Limited = false;  // Db held below WantedDb for the true peak
};
// For a title above the gate (finite lufs).
MatchGain GainFor(double lufs, double truePeakDbtp, double targetLufs);

}  // namespace disc::detail

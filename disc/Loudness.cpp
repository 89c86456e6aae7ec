/*
 * Runs a source through the converter to stereo floats at the CD rate and meters them block by
 * block, and separately turns measured loudness and peak into a gain. MeasureCd sets Ok only once
 * the meter reports Measured; a refusal by progress sets Stopped instead. GainFor is plain
 * arithmetic on its three arguments.
 */
#include "disc/detail/Loudness.h"

#include <algorithm>
#include <cmath>

#include "disc/detail/Convert.h"
#include "levels/SampleMeter.h"

namespace disc::detail {
namespace {

// A raise smaller than this is not worth a copy of its own.
constexpr double kLeastRaiseDb = 0.1;

}  // namespace

LoudnessOutcome MeasureCd(const std::string& source, const SourceFormat& format,
                          const std::function<bool(std::int64_t)>& progress) {
  LoudnessOutcome outcome;
  const SndFile file = OpenSource(source, format, outcome.Error);
  if (!file) return outcome;
  Converter converter(file.get(), format);
  if (const std::string error = converter.Start(); !error.empty()) {
    outcome.Error = "Titel „" + source + "“: " + error;
    return outcome;
  }
  levels::TSampleMeter meter(2, kCdRate);
  const std::int64_t total = CdFramesOf(format);
  std::vector<float> block;
  for (std::int64_t done = 0; done < total;) {
    // Cut to what total still allows, so frames the converter delivers beyond it are not metered.
    const std::int64_t n = std::min(converter.NextFloat(block), total - done);
    if (n == 0) break;
    if (!meter.Add(block.data(), static_cast<std::size_t>(n))) break;
    done += n;
    if (progress && !progress(done)) {
      outcome.Stopped = true;
      return outcome;
    }
  }
  outcome.Levels = meter.Finish();
  if (outcome.Levels.State != levels::TLevelsState::Measured) {
    outcome.Error = "Titel „" + source + "“: " + outcome.Levels.Reason;
    return outcome;
  }
  outcome.Ok = true;
  return outcome;
}

MatchGain GainFor(double lufs, double truePeakDbtp, double targetLufs) {
  MatchGain gain;
  gain.WantedDb = targetLufs - lufs;
  if (std::fabs(gain.WantedDb) <= kMatchToleranceLu) return gain;
  gain.Db = gain.WantedDb;
  // Only a raise can push the peak up; a title made quieter keeps its shape.
  const double room = kMatchPeakDbtp - truePeakDbtp;
  // With 5 dB wanted and 3 dB of room the gain is 3; with 0.05 dB of room it is 0. Limited is set
  // in both cases.
  if (gain.Db > 0 && gain.Db > room) {
    gain.Limited = true;
    gain.Db = room >= kLeastRaiseDb ? room : 0;
  }
  return gain;
}

}  // namespace disc::detail

/*
 * Finds the stretches of a waveform that stay below a power threshold and chooses places in them
 * to divide it into tracks. SilenceMarks drops the silences touching either end, ranks the rest,
 * and accepts marks in that order while they keep their distance from the ends and from each
 * other. All of it works on the buckets of TPeaks, so a silence starts on a multiple of
 * kPeakFrames.
 */
#include "levels/Silence.h"

#include <algorithm>
#include <cmath>

namespace levels {
namespace {

constexpr double kLeadSeconds = 0.5;

double PowerDb(double power) { return power > 0 ? 10 * std::log10(power) : kMinusInfinity; }

std::int64_t SecondsToFrames(double seconds, std::uint32_t rate) {
  return static_cast<std::int64_t>(std::llround(std::max(seconds, 0.0) * rate));
}

}  // namespace

std::vector<TSilence> FindSilences(const TPeaks& peaks, double thresholdDbfs, double minSeconds) {
  std::vector<TSilence> found;
  // -60 dB becomes 0.000001, so buckets compare directly without a logarithm each.
  const double below = std::pow(10.0, thresholdDbfs / 10);  // as power
  const std::int64_t minFrames = SecondsToFrames(minSeconds, peaks.Rate);
  const std::size_t count = peaks.Power.size();
  std::size_t b = 0;
  while (b < count) {
    // The negated form also skips a NaN; with >= it would pass here, fail the inner loop and never
    // advance b.
    if (!(peaks.Power[b] < below)) {
      ++b;
      continue;
    }
    const std::size_t first = b;
    double sum = 0;
    for (; b < count && peaks.Power[b] < below; ++b) sum += peaks.Power[b];
    TSilence silence;
    silence.First = static_cast<std::int64_t>(first) * kPeakFrames;
    // The last bucket may be short: 1000 frames fill 4 buckets, and the end is 1000, not 1024.
    silence.Frames =
        std::min(static_cast<std::int64_t>(b) * kPeakFrames, peaks.Frames) - silence.First;
    silence.LevelDbfs = PowerDb(sum / static_cast<double>(b - first));
    if (silence.Frames >= std::max<std::int64_t>(minFrames, 1)) found.push_back(silence);
  }
  return found;
}

std::int64_t MarkInSilence(const TSilence& silence, std::uint32_t rate) {
  // At 44100 Hz, 88200 silent frames are marked 22050 before their end, but 10000 frames at their
  // middle.
  const std::int64_t lead = std::min(SecondsToFrames(kLeadSeconds, rate), silence.Frames / 2);
  return silence.First + silence.Frames - lead;
}

std::vector<std::int64_t> SilenceMarks(const TPeaks& peaks, const TSilenceOptions& options) {
  std::vector<TSilence> silences = FindSilences(peaks, options.ThresholdDbfs, options.MinSeconds);
  std::erase_if(silences, [&](const TSilence& s) {
    return s.First == 0 || s.First + s.Frames >= peaks.Frames;
  });
  // The longest first (to a tenth of a second: the buckets blur the rest),
  // of equal length the quietest: they are the surest breaks between pieces.
  const std::int64_t tenth = std::max<std::int64_t>(peaks.Rate / 10, 1);
  // Comparing whole tenths keeps the order consistent, which a tolerance between pairs would not:
  // at 44100 Hz, 44200 and 48000 frames both count as 10.
  std::stable_sort(silences.begin(), silences.end(), [&](const TSilence& a, const TSilence& b) {
    const std::int64_t lengthA = a.Frames / tenth, lengthB = b.Frames / tenth;
    return lengthA != lengthB ? lengthA > lengthB : a.LevelDbfs < b.LevelDbfs;
  });
  const std::int64_t spacing = SecondsToFrames(options.MinTrackSeconds, peaks.Rate);
  // N tracks need N - 1 marks; without a track count, every silence may give one.
  const std::size_t wanted =
      options.Tracks > 0 ? static_cast<std::size_t>(options.Tracks - 1) : silences.size();
  std::vector<std::int64_t> marks;
  for (const TSilence& silence : silences) {
    if (marks.size() >= wanted) break;
    const std::int64_t mark = MarkInSilence(silence, peaks.Rate);
    if (mark < spacing || peaks.Frames - mark < spacing) continue;
    const bool near = std::any_of(marks.begin(), marks.end(), [&](std::int64_t other) {
      return std::llabs(other - mark) < spacing;
    });
    if (!near) marks.push_back(mark);
  }
  // Marks were accepted by rank; callers get them by position.
  std::sort(marks.begin(), marks.end());
  return marks;
}

}  // namespace levels

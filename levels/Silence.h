#pragma once
// "Stille suchen": where a recording of several pieces may be split into
// tracks, from its peaks (levels/Peaks.h): the stretches where the level
// stays below a threshold for a minimum time, and a mark in each. Plain
// data; any thread.
#include <cstdint>
#include <vector>

#include "levels/Peaks.h"

namespace levels {

struct TSilenceOptions {
  // The level (RMS of each 256 frames, all channels, dBFS) that counts as
  // silence, and for how long at least.
  double ThresholdDbfs = -50;
  double MinSeconds = 1.5;
  // 0: a mark in every silence; N > 0: N tracks, marked at the N - 1
  // longest silences (of equal length to a tenth of a second, the quieter),
  // or as many as there are.
  int Tracks = 0;
  // No mark closer than this to another, to the start or to the end: a CD
  // track lasts 4 seconds at least.
  double MinTrackSeconds = 4;
};

struct TSilence {
  std::int64_t First = 0;  // frame
  std::int64_t Frames = 0;
  double LevelDbfs = kMinusInfinity;  // its mean, RMS
  bool operator==(const TSilence&) const = default;
};

// Every stretch below the threshold of at least minSeconds, in order, to
// the precision of the peaks' buckets (256 frames).
std::vector<TSilence> FindSilences(const TPeaks& peaks, double thresholdDbfs, double minSeconds);

// Where a silence's mark goes: half a second before the sound comes back,
// so that a player starting the track there misses nothing of it, but
// never before the middle of a short silence.
std::int64_t MarkInSilence(const TSilence& silence, std::uint32_t rate);

// Marks (frames, in order) that split the peaks' title at its silences.
// Silence at the title's very start or end splits nothing.
std::vector<std::int64_t> SilenceMarks(const TPeaks& peaks, const TSilenceOptions& options);

}  // namespace levels

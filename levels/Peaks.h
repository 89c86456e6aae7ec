#pragma once
// The waveform of a title: the lowest and highest sample and the power of
// every stretch of kPeakFrames frames, all channels together, read in
// blocks (a title's peaks take 8 bytes per 256 frames: 6.6 MB for 80
// minutes of CD audio, never the title itself). One fine level: a view
// reduces it to its columns when it draws. Free of Qt; any thread, each
// call on data of its own.
#include <cstdint>
#include <string>
#include <vector>

#include "levels/Levels.h"

namespace levels {

constexpr std::int64_t kPeakFrames = 256;

struct TPeak {
  std::int16_t Low = 0;
  std::int16_t High = 0;
  bool operator==(const TPeak&) const = default;
};

struct TPeaks {
  std::uint32_t Rate = 44100;
  std::int64_t Frames = 0;     // covered; the last bucket may hold fewer
  std::vector<TPeak> Buckets;  // one per kPeakFrames frames from the first on
  // The mean square of each bucket's samples, full scale at 1.0.
  std::vector<float> Power;

  // The stretch [first, first + frames) cut into `columns` equal parts,
  // each the lowest and highest of the buckets it touches (a part narrower
  // than a bucket shows its bucket; one outside the title is 0). Empty for
  // frames <= 0 and for columns outside [1, 2^22).
  std::vector<TPeak> Columns(std::int64_t first, std::int64_t frames, int columns) const;
};

// Builds peaks from interleaved 16-bit frames handed in block by block, for
// samples that come from elsewhere than a WAV file (a decoder, say). One
// thread at a time.
class TPeaksBuilder {
 public:
  TPeaksBuilder(unsigned channels, std::uint32_t rate, std::int64_t expectedFrames = 0);
  void Add(const std::int16_t* frames, std::size_t count);
  TPeaks Finish();

 private:
  void Close();

  unsigned channels_;
  TPeaks peaks_;
  std::int64_t inBucket_ = 0;  // frames of the open bucket
  int low_ = 32767;
  int high_ = -32768;
  double power_ = 0;  // sum of squares of the open bucket
};

struct TTitlePeaks {
  TLevelsState State = TLevelsState::Unmeasurable;
  std::string Reason;  // Unmeasurable: why, in the window's language
  TPeaks Peaks;
};

// The peaks of frames [first, first + frames) of the WAV file at path, as
// the player would play them (frames < 0: to the file's end; a range past
// the file is cut to it). Never raises. options.AfterBlock, when set, is
// called after each block with the frames done and those of the range.
TTitlePeaks MeasurePeaks(const std::string& path, std::int64_t first = 0, std::int64_t frames = -1,
                         const TMeasureOptions& options = {}) noexcept;

}  // namespace levels

#pragma once
// A title as the CD will hold it: libsndfile reads the source, libsoxr
// resamples, a gain (if any) is applied in floating point, and TPDF dither
// takes what is more than 16 bits. The copies, the loudness measurement and
// the transition preview all read through it, so they hear the same thing.
#include <sndfile.h>
#include <soxr.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "disc/Export.h"

namespace disc::detail {

constexpr std::int64_t kBlockFrames = 1 << 15;

// Triangular noise of +-1 LSB: the sum of two uniform draws.
class Dither {
 public:
  float Next() {
    return static_cast<float>(Uniform()) * kScale + static_cast<float>(Uniform()) * kScale - 1.0f;
  }
  // As after `count` calls of Next, at once.
  void Skip(std::int64_t count);

 private:
  static constexpr float kScale = 1.0f / 4294967296.0f;
  static std::uint32_t Step(std::uint32_t x) {  // xorshift32
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  }
  std::uint32_t Uniform() { return state_ = Step(state_); }
  std::uint32_t state_ = 0x9E3779B9u;
};

struct SndCloser {
  void operator()(SNDFILE* f) const { sf_close(f); }
};
struct SoxrDeleter {
  void operator()(soxr* s) const { soxr_delete(s); }
};

using SndFile = std::unique_ptr<SNDFILE, SndCloser>;
// The source opened for reading and checked against the format it was
// probed with; else null, and error says why (German, naming the title).
SndFile OpenSource(const std::string& source, const SourceFormat& format, std::string& error);

// Hands out the title's 44,100 Hz stereo frames block by block; 0 at the
// source's end (the caller pads to CdFramesOf). One thread at a time.
class Converter {
 public:
  // gain: linear factor; 1 keeps 8 and 16 bits at 44,100 Hz sample for
  // sample (8-bit steps become 16-bit ones exactly). All else goes through
  // float.
  Converter(SNDFILE* file, const SourceFormat& format, float gain = 1.0f);

  // Positions at frame `first` (44,100 Hz) or a little before it: the
  // frames handed out then start at Position(). Empty, or why it failed.
  std::string Start(std::int64_t first = 0);
  std::int64_t Position() const { return position_; }

  // Up to kBlockFrames stereo frames of 16-bit samples into out.
  std::int64_t Next(std::vector<std::int16_t>& out, std::int64_t& clipped);
  // The same frames before the dither, full scale at 1.0, stereo.
  std::int64_t NextFloat(std::vector<float>& out);
  std::int64_t SourceFramesRead() const { return read_; }

 private:
  std::int64_t NextExact(std::vector<std::int16_t>& out);
  std::int64_t NextResampled();
  std::int64_t NextMid();

  SNDFILE* file_;
  SourceFormat format_;
  float gain_;
  bool exact_;
  bool ended_ = false;
  std::int64_t read_ = 0;
  std::int64_t position_ = 0;
  std::unique_ptr<soxr, SoxrDeleter> resampler_;
  Dither dither_;
  std::vector<std::int16_t> in16_;
  std::vector<float> inF_, mid_;
};

}  // namespace disc::detail

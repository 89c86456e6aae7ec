#pragma once
// The samples of a WAV file as the player would play them, read a block of
// whole frames at a time as 16-bit samples: the memory a reader takes is one
// block, whatever the title's length.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "wave/DXWaveUtils.h"

namespace levels::detail {

// The most frames a reader is given at once, whatever the caller asks.
constexpr std::int32_t kMaxBlockFrames = 1 << 20;

// What the player's sound device accepts: what is measured is what it
// would play.
inline bool Playable(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
         f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nSamplesPerSec >= 100 &&
         f.nSamplesPerSec <= 200000;
}

// Data that reaches past the end of the stream would not play through.
inline bool WithinStream(const TWaveFile& wave) {
  return wave.DataSize >= 0 &&
         wave.DataStart + static_cast<std::int64_t>(wave.DataSize) <= wave.Stream->Size();
}

class TBlockReader {
 public:
  // Of a playable wave: the frames [first, first + frames) of its data, cut
  // to what it holds; frames < 0: to its end.
  TBlockReader(TWaveFile& wave, std::int32_t blockFrames, std::int64_t first = 0,
               std::int64_t frames = -1)
      : wave_(wave),
        frameBytes_(wave.Format.nBlockAlign),
        eightBit_(wave.Format.wBitsPerSample == 8),
        samples_(static_cast<std::size_t>(blockFrames) * wave.Format.nChannels),
        bytes_(eightBit_ ? samples_.size() : 0) {
    const std::int64_t held = wave.DataSize / frameBytes_;
    first = std::clamp<std::int64_t>(first, 0, held);
    const std::int64_t count = frames < 0 ? held - first : std::min(frames, held - first);
    total_ = count;
    left_ = count * frameBytes_;
    if (first > 0)
      wave.Stream->Seek(wave.DataStart + first * frameBytes_, platform::SeekOrigin::Beginning);
  }

  // Frames read into Samples(); 0 at the end of the range (a partial frame
  // there is not played either); -1 when the stream ends or fails early.
  std::int64_t Next() {
    const std::int64_t blockBytes =
        static_cast<std::int64_t>(samples_.size()) * (eightBit_ ? 1 : 2);
    const std::int64_t want = std::min(blockBytes, left_ - left_ % frameBytes_);
    if (want == 0) return 0;
    void* into = eightBit_ ? static_cast<void*>(bytes_.data()) : samples_.data();
    if (WaveRead(wave_, static_cast<std::int32_t>(want), into) != want) return -1;
    left_ -= want;
    // Unsigned 8-bit samples widened as the sound device widens them.
    if (eightBit_) {
      for (std::size_t i = 0; i < static_cast<std::size_t>(want); ++i)
        samples_[i] = static_cast<std::int16_t>((bytes_[i] - 128) * 256);
    }
    return want / frameBytes_;
  }
  const std::int16_t* Samples() const { return samples_.data(); }
  // The frames of the range, as read and still to come.
  std::int64_t RangeFrames() const { return total_; }

 private:
  TWaveFile& wave_;
  const std::int64_t frameBytes_;
  const bool eightBit_;
  std::int64_t left_ = 0;  // data bytes of the range not read yet
  std::int64_t total_ = 0;
  std::vector<std::int16_t> samples_;
  std::vector<std::uint8_t> bytes_;  // 8-bit titles only
};

}  // namespace levels::detail

#pragma once
// The inner loops of the mixer: read one buffer's frames in its own format,
// resample to the output rate, apply the gain, and add into the output's
// 32-bit scratch (interleaved left/right). Mixer thread only.
#include <cstddef>
#include <cstdint>

#include "platform/WinTypes.h"

namespace dsound::detail {

// The one format every output runs at: 44100 Hz, 16-bit, stereo. Buffers of
// other formats are converted to it here.
constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

// 32.32 fixed point: the whole part is a frame index into the buffer.
constexpr std::uint64_t kPhaseOne = std::uint64_t{1} << 32;
// Q16 gain: kUnityGain leaves every sample exactly as it is.
constexpr std::int32_t kUnityGain = 1 << 16;

struct Span {
  const std::uint8_t* data;
  std::uint32_t frames;   // whole frames in the buffer, at least 1
  bool looping;           // whether the frame after the last is the first
  std::uint64_t phase;    // in: where to start; out: where the span ended
  std::uint64_t step;     // source frames per output frame, 32.32
  std::int32_t gain;      // Q16
  std::int32_t* scratch;  // output frames to add into
  std::size_t outFrames;  // never runs past the buffer's end
};

using SpanMixer = void (*)(Span& span);

// The loop for one buffer format (8/16-bit, mono/stereo); assumes a supported format.
SpanMixer SelectSpanMixer(const WAVEFORMATEX& format);

}  // namespace dsound::detail

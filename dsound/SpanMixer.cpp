/*
 * Adds a stretch of one voice's audio to a 32-bit stereo scratch buffer, converting format, rate
 * and gain on the way. SelectSpanMixer picks the routine for a format, so the inner loops don't
 * test it for each sample. A span's phase holds the frame number in its upper 32 bits and the
 * fraction in its lower 32, and is moved on for the next call. Sums aren't clipped and phase isn't
 * wrapped here, so the caller must keep each frame reached within the data.
 */
#include "dsound/detail/SpanMixer.h"

#include <bit>
#include <cstring>

namespace dsound::detail {
namespace {

static_assert(std::endian::native == std::endian::little,
              "16-bit samples are read as stored in a WAV file");

struct Frame {
  std::int32_t left;
  std::int32_t right;
};

// Moves 8-bit samples to the 16-bit range around zero: 0 becomes -32768, 128 becomes 0 and 255
// becomes 32512.
std::int32_t U8(std::uint8_t v) { return (std::int32_t{v} - 128) * 256; }
std::int32_t S16(const std::uint8_t* p) {
  std::int16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

struct U8Mono {
  static constexpr std::size_t kBytes = 1;
  static Frame Read(const std::uint8_t* p) { return {U8(p[0]), U8(p[0])}; }
};
struct U8Stereo {
  static constexpr std::size_t kBytes = 2;
  static Frame Read(const std::uint8_t* p) { return {U8(p[0]), U8(p[1])}; }
};
struct S16Mono {
  static constexpr std::size_t kBytes = 2;
  static Frame Read(const std::uint8_t* p) { return {S16(p), S16(p)}; }
};
struct S16Stereo {
  static constexpr std::size_t kBytes = 4;
  static Frame Read(const std::uint8_t* p) { return {S16(p), S16(p + 2)}; }
};

// Rounds to nearest; exact at unity gain. |sample * gain| < 2^31 for 16-bit samples.
std::int32_t Scale(std::int32_t sample, std::int32_t gain) {
  // At half gain, 32768, a sample of 3 gives (98304 + 32768) >> 16 = 2.
  return (sample * gain + (1 << 15)) >> 16;
}

std::int32_t Lerp(std::int32_t a, std::int32_t b, std::uint32_t frac) {
  // The product needs 64 bits: the difference can reach 65535 and frac nearly 2^32. Halfway, with
  // frac 2^31, 100 and 200 give 150.
  return a + static_cast<std::int32_t>((std::int64_t{b - a} * frac) >> 32);
}

// Same rate: every output frame is one source frame, no interpolation.
template <typename Reader>
void MixStraight(Span& s) {
  std::uint32_t frame = static_cast<std::uint32_t>(s.phase >> 32);
  const std::uint8_t* p = s.data + std::size_t{frame} * Reader::kBytes;
  std::int32_t* out = s.scratch;
  for (std::size_t k = 0; k < s.outFrames; ++k, p += Reader::kBytes, out += 2) {
    Frame f = Reader::Read(p);
    out[0] += Scale(f.left, s.gain);
    out[1] += Scale(f.right, s.gain);
  }
  s.phase += s.outFrames * kPhaseOne;
}

// Other rates: linear interpolation between a frame and the next one; past
// the last frame the next one is the first (looping) or the last again.
template <typename Reader>
void MixResampled(Span& s) {
  std::int32_t* out = s.scratch;
  for (std::size_t k = 0; k < s.outFrames; ++k, out += 2) {
    std::uint32_t frame = static_cast<std::uint32_t>(s.phase >> 32);
    std::uint32_t next = frame + 1 < s.frames ? frame + 1 : (s.looping ? 0 : frame);
    std::uint32_t frac = static_cast<std::uint32_t>(s.phase);
    Frame a = Reader::Read(s.data + std::size_t{frame} * Reader::kBytes);
    Frame b = Reader::Read(s.data + std::size_t{next} * Reader::kBytes);
    out[0] += Scale(Lerp(a.left, b.left, frac), s.gain);
    out[1] += Scale(Lerp(a.right, b.right, frac), s.gain);
    s.phase += s.step;
  }
}

template <typename Reader>
void MixSpan(Span& s) {
  // A whole step isn't enough: from phase 2.5 each output lies between two frames, and the
  // straight path would drop the half.
  if (s.step == kPhaseOne && static_cast<std::uint32_t>(s.phase) == 0) {
    MixStraight<Reader>(s);
  } else {
    MixResampled<Reader>(s);
  }
}

}  // namespace

SpanMixer SelectSpanMixer(const WAVEFORMATEX& format) {
  bool stereo = format.nChannels == 2;
  // Anything but 8 bits is read as 16 and anything but two channels as mono, so the format must be
  // checked beforehand.
  if (format.wBitsPerSample == 8) return stereo ? MixSpan<U8Stereo> : MixSpan<U8Mono>;
  return stereo ? MixSpan<S16Stereo> : MixSpan<S16Mono>;
}

}  // namespace dsound::detail

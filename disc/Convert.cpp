#include "disc/detail/Convert.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace disc::detail {
namespace {

// Output frames the resampler runs before the first one asked for: its
// filter has settled long before, so what follows is as from the start.
constexpr std::int64_t kPreroll = kCdRate / 4;

// xorshift32 is linear over GF(2): a matrix of 32 columns, each the image
// of one bit.
using BitMatrix = std::array<std::uint32_t, 32>;

// The image of a sum is the XOR of the images, so v = 5 (bits 0 and 2) gives m[0] ^ m[2].
std::uint32_t Apply(const BitMatrix& m, std::uint32_t v) {
  std::uint32_t out = 0;
  for (int j = 0; j < 32; ++j)
    if ((v >> j) & 1u) out ^= m[static_cast<std::size_t>(j)];
  return out;
}

// Applying the product is applying b first, then a. Column j is therefore a applied to b's column
// j.
BitMatrix Times(const BitMatrix& a, const BitMatrix& b) {
  BitMatrix out{};
  for (std::size_t j = 0; j < 32; ++j) out[j] = Apply(a, b[j]);
  return out;
}

}  // namespace

// Moves the generator on as if Next had been called count times, in a number of rounds that grows
// with the bits of count only. Each round squares the matrix, so it stands for 1, 2, 4... steps.
// For count = 3, k is 6, binary 110, and the matrices for 2 and 4 steps are applied. count must
// not be negative: it is cast to unsigned.
void Dither::Skip(std::int64_t count) {
  BitMatrix step{};
  for (std::size_t j = 0; j < 32; ++j) step[j] = Step(std::uint32_t{1} << j);
  // Two uniform draws a call: the state after 2 * count steps.
  for (auto k = static_cast<std::uint64_t>(count) * 2; k != 0; k >>= 1) {
    if (k & 1u) state_ = Apply(step, state_);
    step = Times(step, step);
  }
}

SndFile OpenSource(const std::string& source, const SourceFormat& format, std::string& error) {
  const std::string title = "Titel „" + source + "“";
  if (format.Channels < 1 || format.Channels > 2) {
    error = title + " hat " + std::to_string(format.Channels) +
            " Kanäle; für die CD lassen sich nur Mono und Stereo umwandeln";
    return nullptr;
  }
  SF_INFO info{};
  SndFile file(sf_open(source.c_str(), SFM_READ, &info));
  if (!file) {
    error = title + " kann nicht gelesen werden: " + sf_strerror(nullptr);
    return nullptr;
  }
  // A compressed file's header claims a length its decoding need not give:
  // its count is checked once it has been read.
  const bool counted = format.Codec.empty();
  if ((counted && info.frames != format.Frames) ||
      info.samplerate != static_cast<int>(format.Rate) || info.channels != format.Channels) {
    error = title + " hat sich geändert, seit er geprüft wurde";
    return nullptr;
  }
  return file;
}

// At unchanged gain and rate, 8 and 16 bit integers fit the output without rounding, so they need
// no dither and come out bit for bit.
Converter::Converter(SNDFILE* file, const SourceFormat& format, float gain)
    : file_(file),
      format_(format),
      gain_(gain),
      exact_(gain == 1.0f && format.Rate == kCdRate && !format.Float &&
             (format.Bits == 8 || format.Bits == 16)) {}

std::string Converter::Start(std::int64_t first) {
  first = std::max<std::int64_t>(first, 0);
  std::int64_t source = first;
  if (format_.Rate != kCdRate) {
    // Start where a source frame falls on an output frame, so that the
    // output frames keep their place.
    const std::int64_t common = std::gcd<std::int64_t>(format_.Rate, kCdRate);
    // For 48,000 Hz the common divisor is 300, so 147 output frames span exactly 160 source
    // frames. Asked for frame 100,000, the preroll leads to 88,975, rounded down to 605 * 147 =
    // 88,935, and the source is read from 605 * 160 = 96,800.
    const std::int64_t outStep = kCdRate / common;
    const std::int64_t sourceStep = format_.Rate / common;
    first = std::max<std::int64_t>(first - kPreroll, 0) / outStep * outStep;
    source = first / outStep * sourceStep;
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    resampler_.reset(soxr_create(format_.Rate, static_cast<double>(kCdRate), format_.Channels,
                                 &error, &io, &quality, &runtime));
    if (error) return error;
  }
  // With resampling this may lie before the frame asked for, by the preroll and the rounding.
  position_ = first;
  if (source >= format_.Frames) {
    ended_ = true;
    return {};
  }
  if (source > 0 && sf_seek(file_, source, SEEK_SET) != source) return sf_strerror(file_);
  // One dither value is used per sample and channel, so skipping this many gives each frame the
  // noise it would have had in a run from the start.
  if (!exact_) dither_.Skip(first * format_.Channels);
  return {};
}

std::int64_t Converter::Next(std::vector<std::int16_t>& out, std::int64_t& clipped) {
  if (exact_) return NextExact(out);
  const std::int64_t n = NextMid();
  const std::size_t channels = format_.Channels;
  const float scale = gain_ * 32768.0f;
  out.resize(static_cast<std::size_t>(n) * 2);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n) * channels; ++i) {
    const float v = mid_[i] * scale + dither_.Next();
    const float held = std::clamp(v, -32768.0f, 32767.0f);
    // Dither alone may push a full-scale sample just past the end. Only an excess of a whole step
    // or more counts as clipped: 32,767.6 does not, 32,769 does.
    clipped += held != v && std::fabs(v - held) >= 1.0f;
    const auto s = static_cast<std::int16_t>(std::lrint(held));
    if (channels == 1) {
      out[2 * i] = s;
      out[2 * i + 1] = s;
    } else {
      out[i] = s;
    }
  }
  return n;
}

// Neither dithers nor clamps: with a gain, values may go beyond ±1. Mono is doubled into both
// channels.
std::int64_t Converter::NextFloat(std::vector<float>& out) {
  const std::int64_t n = NextMid();
  const std::size_t frames = static_cast<std::size_t>(n);
  out.resize(frames * 2);
  if (format_.Channels == 1) {
    for (std::size_t i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = mid_[i] * gain_;
  } else {
    for (std::size_t i = 0; i < frames * 2; ++i) out[i] = mid_[i] * gain_;
  }
  return n;
}

std::int64_t Converter::NextExact(std::vector<std::int16_t>& out) {
  in16_.resize(static_cast<std::size_t>(kBlockFrames) * format_.Channels);
  const sf_count_t n = ended_ ? 0 : sf_readf_short(file_, in16_.data(), kBlockFrames);
  read_ += n;
  position_ += n;
  out.resize(static_cast<std::size_t>(n) * 2);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
    const std::size_t from = i * format_.Channels;
    out[2 * i] = in16_[from];
    out[2 * i + 1] = in16_[format_.Channels == 1 ? from : from + 1];
  }
  return n;
}

// Float frames at 44,100 Hz in the source's channels into mid_, resampled
// if need be; 0 at the end.
std::int64_t Converter::NextMid() {
  std::int64_t n = 0;
  // The resampler may hold back a whole block before it gives anything.
  do {
    // A 0 before the source has ended only means that the resampler wants more input. Callers take
    // 0 as the end, so it must not get out early.
    n = NextResampled();
  } while (n == 0 && !ended_);
  position_ += n;
  return n;
}

std::int64_t Converter::NextResampled() {
  const std::size_t channels = format_.Channels;
  inF_.resize(static_cast<std::size_t>(kBlockFrames) * channels);
  sf_count_t n = 0;
  if (!ended_) {
    n = sf_readf_float(file_, inF_.data(), kBlockFrames);
    read_ += n;
    // Only an empty read ends the source; a short last block is still handled as a normal one.
    ended_ = n == 0;
  }
  if (!resampler_) {
    // The swap saves a copy. inF_ gets the old buffer and is sized again at the next call.
    mid_.swap(inF_);
    mid_.resize(static_cast<std::size_t>(n) * channels);
    return n;
  }
  const std::size_t room = static_cast<std::size_t>(kBlockFrames) * 2 + 64;
  mid_.resize(room * channels);
  std::size_t done = 0;
  std::size_t used = 0;
  // A null input flushes the resampler's tail once the source has ended.
  soxr_process(resampler_.get(), ended_ ? nullptr : inF_.data(), static_cast<std::size_t>(n), &used,
               mid_.data(), room, &done);
  mid_.resize(done * channels);
  return static_cast<std::int64_t>(done);
}

}  // namespace disc::detail

/*
 * Reduces 16-bit frames to a low, a high and a mean power per bucket of kPeakFrames frames, and
 * those buckets in turn to the columns of a view. Read passes blocks from the reader to a
 * TPeaksBuilder, whose open bucket carries over from call to call, so the block size does not
 * shape the result. Finish comes last: it closes a partly filled bucket and moves the peaks out.
 * MeasurePeaks turns what Read throws into a reason.
 */
#include "levels/Peaks.h"

#include <algorithm>
#include <new>

#include "levels/detail/WaveBlocks.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "wave/DXWaveUtils.h"

namespace levels {
namespace {

const char kPeaksPrefix[] = "Wellenform nicht lesbar: ";

TTitlePeaks Unreadable(const char* why) noexcept {
  TTitlePeaks result;
  try {
    result.Reason = std::string(kPeaksPrefix) + why;
  } catch (...) {
    // No memory even for the reason: unreadable all the same.
  }
  return result;
}

TTitlePeaks Read(const std::string& path, std::int64_t first, std::int64_t frames,
                 const TMeasureOptions& options) {
  TWaveFile wave;
  if (!WaveOpen(std::make_unique<platform::TFileStream>(path), wave) || !detail::WithinStream(wave))
    return Unreadable("Keine gültige WAV-Datei");
  if (!detail::Playable(wave.Format)) return Unreadable("Format kann nicht abgespielt werden");
  detail::TBlockReader reader(wave, std::clamp(options.BlockFrames, 1, detail::kMaxBlockFrames),
                              first, frames);
  // RangeFrames, not the requested count, sizes the buckets and the progress total, since the
  // request may be negative or reach past the file.
  TPeaksBuilder builder(wave.Format.nChannels, wave.Format.nSamplesPerSec, reader.RangeFrames());
  std::int64_t done = 0;
  for (;;) {
    if (options.Cancel && options.Cancel->load(std::memory_order_relaxed)) {
      // A new result, so that peaks gathered before the cancellation are dropped.
      TTitlePeaks cancelled;
      cancelled.State = TLevelsState::Cancelled;
      return cancelled;
    }
    const std::int64_t read = reader.Next();
    if (read < 0) return Unreadable("Datei kann nicht gelesen werden");
    if (read == 0) break;
    builder.Add(reader.Samples(), static_cast<std::size_t>(read));
    done += read;
    if (options.AfterBlock) options.AfterBlock(done, reader.RangeFrames());
  }
  TTitlePeaks result;
  result.State = TLevelsState::Measured;
  result.Peaks = builder.Finish();
  return result;
}

}  // namespace

std::vector<TPeak> TPeaks::Columns(std::int64_t first, std::int64_t frames, int columns) const {
  std::vector<TPeak> out;
  if (columns <= 0 || columns >= (1 << 22) || frames <= 0 || Buckets.empty()) return out;
  out.resize(static_cast<std::size_t>(columns));
  const auto count = static_cast<std::int64_t>(Buckets.size());
  for (int c = 0; c < columns; ++c) {
    // frames <= 2^40 (a title's most) times columns < 2^22 stays in range.
    const std::int64_t from = first + frames * c / columns;
    // Computed just as the next column's start, so columns leave no gap: 1000 frames in 3 columns
    // give 0 to 333, 333 to 666 and 666 to 1000.
    const std::int64_t to = first + frames * (c + 1) / columns;
    if (from >= Frames || to <= 0) continue;  // outside the title: silence
    std::int64_t b = std::clamp<std::int64_t>(from / kPeakFrames, 0, count - 1);
    // Rounds the end up to a whole bucket: frames 333 to 666 touch buckets 1 and 2, so b is 1 and
    // end is 3. With more columns than frames, from and to can be equal; from + 1 and the lower
    // limit b + 1 still give such a column one bucket. As b is at most count - 1, the limits of
    // the clamp stay in order.
    const std::int64_t end = std::clamp<std::int64_t>(
        (std::max(to, from + 1) + kPeakFrames - 1) / kPeakFrames, b + 1, count);
    TPeak peak = Buckets[static_cast<std::size_t>(b)];
    for (++b; b < end; ++b) {
      const TPeak& next = Buckets[static_cast<std::size_t>(b)];
      peak.Low = std::min(peak.Low, next.Low);
      peak.High = std::max(peak.High, next.High);
    }
    out[static_cast<std::size_t>(c)] = peak;
  }
  return out;
}

// Zero channels are taken as one, which keeps the divisor in Close above zero. expectedFrames only
// reserves memory; more or fewer frames may follow.
TPeaksBuilder::TPeaksBuilder(unsigned channels, std::uint32_t rate, std::int64_t expectedFrames)
    : channels_(std::max(channels, 1u)) {
  peaks_.Rate = rate;
  if (expectedFrames > 0) {
    const auto buckets = static_cast<std::size_t>((expectedFrames + kPeakFrames - 1) / kPeakFrames);
    peaks_.Buckets.reserve(buckets);
    peaks_.Power.reserve(buckets);
  }
}

// count is in frames, not samples. Each pass stops at the bucket's end: 300 frames into an empty
// bucket close it after 256 and leave 44 in the next.
void TPeaksBuilder::Add(const std::int16_t* frames, std::size_t count) {
  while (count > 0) {
    const auto take =
        static_cast<std::size_t>(std::min<std::int64_t>(kPeakFrames - inBucket_, count));
    const std::size_t samples = take * channels_;
    int low = low_, high = high_;
    std::int64_t squares = 0;  // 256 frames of 2 channels stay far inside int64
    for (std::size_t i = 0; i < samples; ++i) {
      const int s = frames[i];
      low = std::min(low, s);
      high = std::max(high, s);
      // At most 32768 * 32768 = 2^30, which still fits an int.
      squares += s * s;
    }
    low_ = low;
    high_ = high;
    power_ += static_cast<double>(squares);
    inBucket_ += static_cast<std::int64_t>(take);
    peaks_.Frames += static_cast<std::int64_t>(take);
    frames += samples;
    count -= take;
    if (inBucket_ == kPeakFrames) Close();
  }
}

void TPeaksBuilder::Close() {
  constexpr double kFullScale = 32768.0 * 32768.0;
  peaks_.Buckets.push_back({static_cast<std::int16_t>(low_), static_cast<std::int16_t>(high_)});
  // Divides by the frames really held, so a short last bucket gets a true mean. Hence Close must
  // not be called on an empty bucket.
  peaks_.Power.push_back(
      static_cast<float>(power_ / (static_cast<double>(inBucket_) * channels_ * kFullScale)));
  inBucket_ = 0;
  // Reversed limits, so that the first sample of the next bucket sets both low and high.
  low_ = 32767;
  high_ = -32768;
  power_ = 0;
}

TPeaks TPeaksBuilder::Finish() {
  if (inBucket_ > 0) Close();
  // The peaks are moved out, so the builder is not to be used again.
  return std::move(peaks_);
}

TTitlePeaks MeasurePeaks(const std::string& path, std::int64_t first, std::int64_t frames,
                         const TMeasureOptions& options) noexcept {
  try {
    return Read(path, first, frames, options);
  } catch (const EInOutError& e) {
    TTitlePeaks result = Unreadable("");
    try {
      // Appending may run out of memory too; the reason then stays at the bare prefix.
      result.Reason += e.Message();
    } catch (...) {
    }
    return result;
  } catch (const std::bad_alloc&) {
    return Unreadable("Zu wenig Arbeitsspeicher");
  } catch (const EDivByZero&) {
    return Unreadable("Keine gültige WAV-Datei");
  } catch (...) {
    return Unreadable("Datei kann nicht gelesen werden");
  }
}

}  // namespace levels

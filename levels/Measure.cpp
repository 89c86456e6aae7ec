/*
 * Runs one WAV title block by block through a loudness meter and a clip counter, and turns
 * failures into results instead of raises. Both public functions end in Measure, whose loop reads
 * a block, counts its clipped runs, feeds the meter and reports progress until the reader has no
 * more. Failures reach the caller as an Unmeasurable result, either returned by Measure itself or
 * made by FromException from what was thrown. For a path, the file's stat data from before opening
 * and after measuring must also agree.
 */
#include <sys/stat.h>

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "levels/Levels.h"
#include "levels/detail/ClipCounter.h"
#include "levels/detail/Meter.h"
#include "levels/detail/WaveBlocks.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "wave/DXWaveUtils.h"

namespace levels {
namespace {

const char kPrefix[] = "Pegel nicht messbar: ";
const char kNotAWave[] = "Keine gültige WAV-Datei";
const char kNotPlayable[] = "Format kann nicht abgespielt werden";
const char kShortened[] = "Datei wurde während der Messung gekürzt";
const char kReadError[] = "Datei kann nicht gelesen werden";
const char kChanged[] = "Datei wurde während der Messung geändert";
const char kRemoved[] = "Datei wurde während der Messung entfernt";
const char kNoMemory[] = "Zu wenig Arbeitsspeicher";

// A fresh TTitleLevels is Unmeasurable already, so only the reason is filled in. Joining the
// strings may throw, which would end the program if it left a noexcept function.
TTitleLevels Unmeasurable(const std::string& why) noexcept {
  TTitleLevels levels;
  try {
    levels.Reason = kPrefix + why;
  } catch (...) {
    // No memory even for the reason: unmeasurable all the same.
  }
  return levels;
}

// Called inside a catch block.
TTitleLevels FromException() noexcept {
  // Rethrows what the caller is handling, so one list of handlers serves both entry points. With
  // no exception being handled, this would terminate the program.
  try {
    throw;
  } catch (const EInOutError& e) {
    return Unmeasurable(e.Message());  // it cannot be opened: say why
  } catch (const std::bad_alloc&) {
    return Unmeasurable(kNoMemory);
  } catch (const EDivByZero&) {
    return Unmeasurable(kNotAWave);  // a format header without a rate
  } catch (...) {
    return Unmeasurable(kReadError);
  }
}

// Widened 8-bit samples end at 127 * 256 = 32512, so the 16-bit upper rail would never match them;
// the lower rail is -32768 for both.
detail::TClipCounter ClipCounterFor(const WAVEFORMATEX& f) {
  // 8 bit: 255 and 0, widened.
  if (f.wBitsPerSample == 8) return detail::TClipCounter(f.nChannels, 127 * 256, -128 * 256);
  return detail::TClipCounter(f.nChannels, 32767, -32768);
}

bool IsCancelled(const TMeasureOptions& options) {
  return options.Cancel && options.Cancel->load(std::memory_order_relaxed);
}

TTitleLevels Measure(std::unique_ptr<platform::TStream> stream, const TMeasureOptions& options) {
  TWaveFile wave;
  if (!WaveOpen(std::move(stream), wave) || !detail::WithinStream(wave))
    return Unmeasurable(kNotAWave);
  const WAVEFORMATEX format = wave.Format;
  if (!detail::Playable(format)) return Unmeasurable(kNotPlayable);
  detail::TMeter meter(format.nChannels, format.nSamplesPerSec);
  if (!meter.Ok()) return Unmeasurable(kNoMemory);
  // A block size of zero or less becomes one frame.
  detail::TBlockReader reader(wave, std::clamp(options.BlockFrames, 1, detail::kMaxBlockFrames));
  detail::TClipCounter clips = ClipCounterFor(format);
  // Whole frames only: 1003 bytes at 4 bytes a frame count as 250.
  const std::int64_t total = wave.DataSize / format.nBlockAlign;
  TTitleLevels levels;
  for (;;) {
    if (IsCancelled(options)) {
      levels.State = TLevelsState::Cancelled;
      return levels;
    }
    const std::int64_t frames = reader.Next();
    if (frames < 0) {
      // The reader reports just a failure; checking the data's bounds against the stream again
      // tells a file cut short from one that cannot be read.
      const bool shorter = !detail::WithinStream(wave);
      return Unmeasurable(shorter ? kShortened : kReadError);
    }
    if (frames == 0) break;
    const auto count = static_cast<std::size_t>(frames);
    clips.Count(reader.Samples(), count);
    if (!meter.Add(reader.Samples(), count)) return Unmeasurable(kNoMemory);
    levels.Frames += frames;
    if (options.AfterBlock) options.AfterBlock(levels.Frames, total);
  }
  // Fills in loudness, range, peaks and history, but neither the clipped runs nor the state, which
  // are set below.
  if (!meter.Finish(levels)) return Unmeasurable(kNoMemory);
  levels.ClippedRuns = clips.Runs();
  levels.State = TLevelsState::Measured;
  return levels;
}

// What tells one version of a file from another.
struct TIdentity {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec modified;
  // Size alone would miss an overwrite of equal length; the modification time, compared down to
  // nanoseconds, and the inode help there.
  bool operator==(const TIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};

std::optional<TIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return TIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

}  // namespace

TTitleLevels MeasureWave(std::unique_ptr<platform::TStream> stream,
                         const TMeasureOptions& options) noexcept {
  try {
    return Measure(std::move(stream), options);
  } catch (...) {
    return FromException();
  }
}

// The identity is taken before the file is opened and again at the end: any
// change from the first look on, a replacement included, shows.
TTitleLevels MeasureTitle(const std::string& path, const TMeasureOptions& options) noexcept {
  try {
    const std::optional<TIdentity> before = IdentityOf(path);
    TTitleLevels levels = Measure(std::make_unique<platform::TFileStream>(path), options);
    // Cancelled and unmeasurable results keep their own state and reason; only a finished
    // measurement is worth checking against the file.
    if (levels.State != TLevelsState::Measured) return levels;
    const std::optional<TIdentity> after = IdentityOf(path);
    if (!after) return Unmeasurable(kRemoved);
    // No identity before but one now means the file appeared in between, which counts as changed.
    if (!before || !(*after == *before)) return Unmeasurable(kChanged);
    return levels;
  } catch (...) {
    return FromException();
  }
}

}  // namespace levels

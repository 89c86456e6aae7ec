/*
 * Joins a newly made header in memory and a stretch of another stream's data bytes into one WAV
 * stream. SpanOfWave checks the source, cuts the wanted frames to what it holds and moves the
 * opened stream into a SpanStream, which owns it from then on. Reads map the joined position to
 * one part or the other, so no audio is copied ahead.
 */
#include "app/TitleSpanStream.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "wave/DXWaveUtils.h"
#include "wave/WavHeader.h"

namespace sonelka {
namespace {

//   position  0        header_.size()                    Size()
//             |header_ |bytes of the span ...             |
//   inner     ...      dataFirst_                         dataFirst_ + dataBytes_
class SpanStream final : public platform::TStream {
 public:
  SpanStream(std::unique_ptr<platform::TStream> inner, std::string header, std::int64_t dataFirst,
             std::int64_t dataBytes)
      : inner_(std::move(inner)),
        header_(std::move(header)),
        dataFirst_(dataFirst),
        dataBytes_(dataBytes) {}

  // One call may cross from the header into the data. With a 44-byte header, position 40 and count
  // 100, the first pass copies 4 bytes from memory and the second asks the inner stream for 96 at
  // dataFirst_.
  std::int32_t Read(void* buffer, std::int32_t count) override {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int32_t done = 0;
    const auto headerBytes = static_cast<std::int64_t>(header_.size());
    while (done < count && position_ < Size()) {
      const std::int64_t wanted = std::min<std::int64_t>(count - done, Size() - position_);
      std::int32_t n = 0;
      if (position_ < headerBytes) {
        n = static_cast<std::int32_t>(std::min(wanted, headerBytes - position_));
        std::memcpy(out + done, header_.data() + position_, static_cast<std::size_t>(n));
      } else {
        const std::int64_t at = dataFirst_ + position_ - headerBytes;
        // Reads in sequence find the inner stream already in place and need no seek.
        if (inner_->Position() != at && inner_->Seek(at, platform::SeekOrigin::Beginning) != at)
          break;
        n = inner_->Read(out + done, static_cast<std::int32_t>(wanted));
        if (n <= 0) break;  // the file is shorter now: read short, as a cut file is
      }
      done += n;
      position_ += n;
    }
    return done;
  }

  std::int64_t Seek(std::int64_t offset, platform::SeekOrigin origin) override {
    const std::int64_t from = origin == platform::SeekOrigin::Beginning ? 0
                              : origin == platform::SeekOrigin::Current ? position_
                                                                        : Size();
    // A target before the start leaves the position alone; one past the end is kept, and Read then
    // returns 0.
    if (from + offset >= 0) position_ = from + offset;
    return position_;
  }
  std::int64_t Position() const override { return position_; }
  std::int64_t Size() const override {
    return static_cast<std::int64_t>(header_.size()) + dataBytes_;
  }

 private:
  std::unique_ptr<platform::TStream> inner_;
  std::string header_;
  std::int64_t dataFirst_;
  std::int64_t dataBytes_;
  std::int64_t position_ = 0;
};

}  // namespace

// The source is used up even when the result is null, so the caller has to open the file again.
std::unique_ptr<platform::TStream> SpanOfWave(std::unique_ptr<platform::TStream> wave,
                                              std::int64_t first, std::int64_t frames) {
  TWaveFile file;
  if (!WaveOpen(std::move(wave), file) || file.Format.wFormatTag != WAVE_FORMAT_PCM ||
      file.Format.nBlockAlign == 0 || file.DataSize < 0) {
    return nullptr;
  }
  const std::int64_t frameBytes = file.Format.nBlockAlign;
  // Whole frames only: a partial one at the end of the data is left out.
  const std::int64_t held = file.DataSize / frameBytes;
  // A start past the end gives an empty span. With 1000 frames held, first 900 and frames 500
  // leave a count of 100.
  first = std::clamp<std::int64_t>(first, 0, held);
  const std::int64_t count = frames > 0 ? std::min(frames, held - first) : held - first;
  std::string header = wave::PcmWavHeader(file.Format.nChannels, file.Format.nSamplesPerSec,
                                          file.Format.wBitsPerSample,
                                          static_cast<std::uint32_t>(count * frameBytes));
  return std::make_unique<SpanStream>(std::move(file.Stream), std::move(header),
                                      file.DataStart + first * frameBytes, count * frameBytes);
}

}  // namespace sonelka

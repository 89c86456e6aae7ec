#include "disc/CdWavStream.h"

#include <algorithm>
#include <cstring>

#include "disc/detail/Convert.h"
#include "wave/WavHeader.h"

namespace disc {
namespace {

// How far the decoder runs ahead of the reader: twice the player's
// streaming buffer, so that a refill never waits on a decoder that keeps
// up at all.
constexpr std::int64_t kAheadBytes = 4 * kCdRate * 4;

}  // namespace

CdWavStream::CdWavStream(const std::string& path, const SourceFormat& format)
    : path_(path),
      format_(format),
      frames_(CdFramesOf(format)),
      size_(kHeaderBytes + frames_ * 4),
      header_(wave::PcmWavHeader(2, kCdRate, 16, static_cast<std::uint32_t>(frames_ * 4))) {
  StartAt(0);
}

CdWavStream::~CdWavStream() { StopDecoder(); }

void CdWavStream::StopDecoder() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (decoder_.joinable()) decoder_.join();
}

void CdWavStream::StartAt(std::int64_t dataByte) {
  StopDecoder();
  queue_.clear();
  frontUsed_ = 0;
  queuedBytes_ = 0;
  queuedFrom_ = dataByte;
  finished_ = false;
  stop_ = false;
  decoder_ = std::thread([this, dataByte] { Decode(dataByte / 4, dataByte % 4); });
}

// The decoder's thread: blocks of the conversion, as the copy writes them
// (detail::WriteCdCopy), queued as little-endian bytes; silence after the
// source's end up to the title's length.
void CdWavStream::Decode(std::int64_t firstFrame, std::int64_t skipBytes) {
  std::string error;
  const detail::SndFile file = detail::OpenSource(path_, format_, error);
  std::unique_ptr<detail::Converter> converter;
  if (file) {
    converter = std::make_unique<detail::Converter>(file.get(), format_);
    error = converter->Start(firstFrame);
  }
  std::int64_t at = converter && error.empty() ? converter->Position() : frames_;
  std::vector<std::int16_t> block;
  std::int64_t clipped = 0;
  while (error.empty() && at < frames_) {
    std::int64_t n = converter->Next(block, clipped);
    if (n == 0) {  // the source ended early: silence, as in the copy
      n = std::min<std::int64_t>(detail::kBlockFrames, frames_ - at);
      block.assign(static_cast<std::size_t>(n) * 2, 0);
    }
    n = std::min(n, frames_ - at);
    // The converter may start a little before the frame asked for.
    const std::int64_t from = std::max(at, firstFrame);
    std::vector<std::uint8_t> bytes;
    if (at + n > from) {
      const auto offset = static_cast<std::size_t>((from - at) * 2);
      const auto samples = static_cast<std::size_t>((at + n - from) * 2);
      bytes.resize(samples * 2);
      for (std::size_t i = 0; i < samples; ++i) {
        const auto v = static_cast<std::uint16_t>(block[offset + i]);
        bytes[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
      }
      if (from == firstFrame && skipBytes > 0) {
        bytes.erase(bytes.begin(), bytes.begin() + skipBytes);
        skipBytes = 0;
      }
    }
    at += n;
    if (bytes.empty()) continue;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stop_ || queuedBytes_ < kAheadBytes; });
    if (stop_) return;
    queuedBytes_ += static_cast<std::int64_t>(bytes.size());
    queue_.push_back(std::move(bytes));
    lock.unlock();
    changed_.notify_all();
  }
  {
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_all();
}

std::int32_t CdWavStream::Read(void* buffer, std::int32_t count) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int32_t done = 0;
  while (done < count && position_ < kHeaderBytes) {
    out[done++] = static_cast<std::uint8_t>(header_[static_cast<std::size_t>(position_++)]);
  }
  if (done == count || position_ >= size_) return done;
  if (position_ - kHeaderBytes != queuedFrom_) StartAt(position_ - kHeaderBytes);
  std::unique_lock lock(mutex_);
  while (done < count) {
    changed_.wait(lock, [&] { return queuedBytes_ > 0 || finished_; });
    if (queuedBytes_ == 0) break;  // the decoder ended short
    std::vector<std::uint8_t>& front = queue_.front();
    const std::size_t n =
        std::min(front.size() - frontUsed_, static_cast<std::size_t>(count - done));
    std::memcpy(out + done, front.data() + frontUsed_, n);
    frontUsed_ += n;
    done += static_cast<std::int32_t>(n);
    queuedBytes_ -= static_cast<std::int64_t>(n);
    queuedFrom_ += static_cast<std::int64_t>(n);
    position_ += static_cast<std::int64_t>(n);
    if (frontUsed_ == front.size()) {
      queue_.pop_front();
      frontUsed_ = 0;
    }
    // A read larger than the queue holds drains it: the decoder, waiting
    // for room, must hear of it before this waits for more.
    changed_.notify_all();
  }
  lock.unlock();
  changed_.notify_all();
  return done;
}

std::int64_t CdWavStream::Seek(std::int64_t offset, platform::SeekOrigin origin) {
  std::int64_t target = offset;
  if (origin == platform::SeekOrigin::Current) target += position_;
  if (origin == platform::SeekOrigin::End) target += size_;
  if (target < 0) return position_;
  // The decoder is moved only when data is read from elsewhere (Read).
  position_ = target;
  return position_;
}

}  // namespace disc

#pragma once
// A title in another format as the CD will hold it, read as a WAV file: a
// plain 44-byte header (44,100 Hz, 16 bits, stereo) and then the very
// samples the export writes into its CD-ready copy, made by a thread of the
// stream's own a few seconds ahead of the reader. So the player's own WAV
// reader and streaming buffer play it unchanged, and no more than those
// seconds of the title are ever held in memory.
//
// Read, Seek, Position and Size: one thread at a time (the player's main
// thread); they wait only while the decoder is behind the reader. A source
// that cannot be read (gone since it was probed) reads short, as a cut
// WAV file does.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "disc/Export.h"
#include "platform/Stream.h"

namespace disc {

class CdWavStream final : public platform::TStream {
 public:
  static constexpr std::int64_t kHeaderBytes = 44;

  // format: as ProbeSource found it (mono or stereo). Decoding starts at once.
  CdWavStream(const std::string& path, const SourceFormat& format);
  ~CdWavStream() override;  // stops and joins the decoder
  CdWavStream(const CdWavStream&) = delete;
  CdWavStream& operator=(const CdWavStream&) = delete;

  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int64_t Seek(std::int64_t offset, platform::SeekOrigin origin) override;
  std::int64_t Position() const override { return position_; }
  std::int64_t Size() const override { return size_; }

 private:
  void StartAt(std::int64_t dataByte);
  void StopDecoder();
  void Decode(std::int64_t firstFrame, std::int64_t skipBytes);

  const std::string path_;
  const SourceFormat format_;
  const std::int64_t frames_;  // CdFramesOf(format_)
  const std::int64_t size_;
  std::string header_;
  std::int64_t position_ = 0;  // reader's thread only

  // The data byte the queue's next byte is: the reader's thread only (the
  // decoder is started anew, after the old one was joined, to move it).
  std::int64_t queuedFrom_ = 0;

  // Guarded by mutex_ while a decoder runs: the bytes made ahead.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<std::uint8_t>> queue_;
  std::size_t frontUsed_ = 0;     // bytes of queue_.front() already read
  std::int64_t queuedBytes_ = 0;  // in queue_, less frontUsed_
  bool finished_ = false;         // the decoder has queued all it will
  bool stop_ = false;             // asks the decoder to end
  std::string error_;
  std::thread decoder_;  // last member: joined before the rest goes
};

}  // namespace disc

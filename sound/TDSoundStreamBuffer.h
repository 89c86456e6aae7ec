#pragma once
// A sound buffer that streams a WAV file of any length through a looping
// buffer of BufferTime milliseconds. Its owner places notifications just
// before the middle and the end and asks for the stop notification; each of
// the first two makes the handler call LoadNextChunk, which refills the half
// just played. At the end of the data the refills pad with silence, and the
// third padded refill stops the buffer after every data byte was heard.
// Main thread only.
#include <cstdint>
#include <string>

#include "sound/TDSoundBuffer.h"

class TDSoundStreamBuffer : public TDSoundBuffer {
 public:
  explicit TDSoundStreamBuffer(platform::TComponent* owner);
  ~TDSoundStreamBuffer() override;  // closes the file, then the base's end

  void FillBufferDesc(DWORD flags, DSBUFFERDESC& desc) override;
  // Keeps the file open: the refills read from it.
  void LoadFromFile(const std::string& fileName, DWORD flags) override;
  void LoadNextChunk();  // raises on a missing buffer or a device failure
  void Rewind();         // stop, position 0, refill from the data's start

  // What has been heard of the data: the bytes read from it, less those
  // written ahead of the play cursor. A title's last second, padded with
  // silence, counts as read. 0 without a buffer.
  std::int64_t HeardBytes() const;

  std::int32_t EofCount = 0;       // ends of data met since the last load or rewind
  std::int32_t BufferTime = 2000;  // milliseconds; raised to 500 by a load

  static constexpr std::int32_t MinBufferTime = 500;

 private:
  // Where the sound written so far ends in the buffer: 0 after a load or
  // a rewind (the whole buffer written), the refilled half's end after it.
  DWORD filledTo_ = 0;
};

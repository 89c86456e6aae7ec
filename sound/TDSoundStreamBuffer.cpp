#include "sound/TDSoundStreamBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/Exception.h"

namespace {

constexpr const char* kRefillContext = "TDSoundStreamBuffer.LoadNextChunk";
constexpr DWORD kUnknownSize = 0xFFFFFFFF;

// Reads into one locked region and pads the rest with silence; false when
// the data ended inside it.
bool FillRegion(TWaveFile& wave, void* region, DWORD length, std::uint8_t silence) {
  const auto wanted =
      static_cast<std::int32_t>(std::min<DWORD>(length, std::numeric_limits<std::int32_t>::max()));
  const std::int32_t read = std::max<std::int32_t>(WaveRead(wave, wanted, region), 0);
  if (static_cast<DWORD>(read) >= length) return true;
  std::memset(static_cast<std::uint8_t*>(region) + read, silence, length - read);
  return false;
}

// nAvgBytesPerSec * BufferTime, kept to 32 bits as a signed product would
// be, then divided toward zero; the same figure wherever nothing overflows.
std::int32_t BytesForTime(DWORD avgBytesPerSec, std::int32_t milliseconds) {
  const std::int64_t product = static_cast<std::int64_t>(avgBytesPerSec) * milliseconds;
  const auto wrapped = static_cast<std::int32_t>(static_cast<std::uint32_t>(product));
  return wrapped / 1000;
}

}  // namespace

TDSoundStreamBuffer::TDSoundStreamBuffer(platform::TComponent* owner) : TDSoundBuffer(owner) {}

TDSoundStreamBuffer::~TDSoundStreamBuffer() { WaveClose(WaveFile); }

void TDSoundStreamBuffer::FillBufferDesc(DWORD flags, DSBUFFERDESC& desc) {
  EofCount = 0;
  filledTo_ = 0;
  desc = DSBUFFERDESC{};
  BufferTime = std::max(BufferTime, MinBufferTime);
  desc.dwSize = 20;
  const std::int32_t bytes = BytesForTime(WaveFile.Format.nAvgBytesPerSec, BufferTime);
  if (bytes > WaveFile.DataSize) {
    ++EofCount;  // the whole title fits: its end is met by this very load
    desc.dwBufferBytes = static_cast<DWORD>(WaveFile.DataSize);
  } else {
    desc.dwBufferBytes = static_cast<DWORD>(bytes);
  }
  desc.dwFlags = flags;  // refilled while playing, so never static
  desc.lpwfxFormat = &WaveFile.Format;
}

void TDSoundStreamBuffer::LoadFromFile(const std::string& fileName, DWORD flags) {
  LoadFromStream(std::make_unique<platform::TFileStream>(fileName), flags);
}

//   0            Half-1 Half             Size-1
//   |  first half  ^  |  second half   ^  |
//                  |                    `-- EventNo 1: the cursor wrapped to 0,
//                  |                        the second half was just played
//                  `-- EventNo 0: the cursor is at Half or beyond,
//                      the first half was just played
void TDSoundStreamBuffer::LoadNextChunk() {
  DSBCAPS caps{};
  caps.dwSize = 20;
  caps.dwBufferBytes = kUnknownSize;
  if (BufferObject) BufferObject->GetCaps(&caps);
  if (caps.dwBufferBytes == kUnknownSize) {
    throw Exception("LoadNextChunk: BufferObject = nil or not playing");
  }
  const DWORD half = caps.dwBufferBytes / 2;
  DWORD playCursor = 0;
  DWORD writeCursor = 0;
  // A guessed cursor could send the refill into the half that is playing.
  CheckDSResult(kRefillContext, BufferObject->GetCurrentPosition(&playCursor, &writeCursor));
  // A cursor standing exactly on Half has finished the first half and is
  // about to play the second, so the first half is the one to refill.
  const DWORD offset = playCursor >= half ? 0 : half;

  void* audio1 = nullptr;
  void* audio2 = nullptr;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
  CheckDSResult(kRefillContext,
                BufferObject->Lock(offset, half, &audio1, &bytes1, &audio2, &bytes2, 0));
  const std::uint8_t silence = SilenceByte(WaveFile.Format);
  bool shortRefill = !FillRegion(WaveFile, audio1, bytes1, silence);
  if (bytes2 != 0) {
    // Only a wrapping lock has a second region, and a refill never wraps;
    // after a short first region it gets silence, not stale sound.
    if (shortRefill) {
      std::memset(audio2, silence, bytes2);
    } else {
      shortRefill = !FillRegion(WaveFile, audio2, bytes2, silence);
    }
  }
  CheckDSResult(kRefillContext, BufferObject->Unlock(audio1, bytes1, audio2, bytes2));
  filledTo_ = (offset + half) % caps.dwBufferBytes;
  if (shortRefill) ++EofCount;
  if (EofCount > 2) Stop();
}

void TDSoundStreamBuffer::Rewind() {
  if (!BufferObject) return;
  Stop();
  // A cursor left where it was would start the title part-way through.
  CheckDSResult("TDSoundStreamBuffer.Rewind", BufferObject->SetCurrentPosition(0));
  WaveRewind(WaveFile);
  LoadBufferData();
  EofCount = 0;
  filledTo_ = 0;
}

//   0        p            filledTo_        size
//   |  heard |  written, not heard yet  |  (the rest was heard before)
// The bytes from the play cursor on to the end of what was written, round
// the ring; a cursor standing on that end has all the buffer before it.
std::int64_t TDSoundStreamBuffer::HeardBytes() const {
  if (!BufferObject || !WaveFile.Stream) return 0;
  DSBCAPS caps{};
  caps.dwSize = 20;
  if (FAILED(BufferObject->GetCaps(&caps)) || caps.dwBufferBytes == 0) return 0;
  DWORD playCursor = 0;
  DWORD writeCursor = 0;
  if (FAILED(BufferObject->GetCurrentPosition(&playCursor, &writeCursor))) return 0;
  const std::int64_t size = caps.dwBufferBytes;
  std::int64_t ahead = (static_cast<std::int64_t>(filledTo_) - playCursor + size) % size;
  if (ahead == 0) ahead = size;
  const std::int64_t read = WaveFile.Stream->Position() - WaveFile.DataStart;
  return std::max<std::int64_t>(read - ahead, 0);
}

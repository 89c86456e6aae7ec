#include "wave/DXWaveUtils.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "platform/Exception.h"

// Format is filled by reading the "fmt " body straight into it.
static_assert(std::endian::native == std::endian::little);

namespace {

using platform::SeekOrigin;
using platform::TStream;
using FOURCC = std::uint32_t;

// Ids compare exactly, case included.
constexpr FOURCC mmioStringToFOURCC(const char (&text)[5]) {
  return static_cast<FOURCC>(static_cast<unsigned char>(text[0])) |
         static_cast<FOURCC>(static_cast<unsigned char>(text[1])) << 8 |
         static_cast<FOURCC>(static_cast<unsigned char>(text[2])) << 16 |
         static_cast<FOURCC>(static_cast<unsigned char>(text[3])) << 24;
}
constexpr FOURCC kRiff = mmioStringToFOURCC("RIFF");
constexpr FOURCC kWave = mmioStringToFOURCC("WAVE");
constexpr FOURCC kFmt = mmioStringToFOURCC("fmt ");
constexpr FOURCC kFact = mmioStringToFOURCC("fact");
constexpr FOURCC kData = mmioStringToFOURCC("data");

constexpr WORD kFormatAdpcm = 2;
// A skip that ends exactly here ends the scan, found or not.
constexpr std::int64_t kScanStop = 0x800;
// Real files hold a handful of chunks; this bounds the work a crafted file of
// millions of empty chunks could cause.
constexpr int kMaxChunks = 1 << 16;

std::uint32_t LittleEndian32(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// A short read leaves zeros, which match no id and no size check.
std::uint32_t ReadUInt32(TStream& stream) {
  std::uint8_t b[4] = {};
  stream.Read(b, 4);
  return LittleEndian32(b);
}

struct ChunkHeader {
  FOURCC id;
  std::uint32_t size;
};

bool FailureExit(TWaveFile& wave, std::uint8_t code) {
  wave.ErrorCode = code;
  wave.Stream.reset();
  return false;
}

// DataStart and DataSize are signed 32-bit, and every later position
// (DataStart + DataSize) must be too. A "data" chunk that reaches beyond
// 2 GiB - 1 (possible in files of 2 to 4 GB) cannot be described by the
// record, so the file is refused rather than read wrongly.
bool TakeDataChunk(TWaveFile& wave, std::uint32_t size) {
  const std::int64_t start = wave.Stream->Position();
  if (start + static_cast<std::int64_t>(size) > INT32_MAX) return false;
  wave.DataStart = static_cast<std::int32_t>(start);
  wave.DataSize = static_cast<std::int32_t>(size);
  return true;
}

void ReadChunkBody(TWaveFile& wave, const ChunkHeader& header) {
  TStream& stream = *wave.Stream;
  if (header.id == kFmt && wave.Format.wFormatTag == 0) {
    auto n = std::min<std::uint32_t>(header.size, sizeof(WAVEFORMATEX));
    stream.Read(&wave.Format, static_cast<std::int32_t>(n));
  } else if (header.id == kFact && wave.SampleCount == 0 &&
             wave.Format.wFormatTag == kFormatAdpcm) {
    wave.SampleCount = static_cast<std::int32_t>(ReadUInt32(stream));
  }
}

// Ends at the "data" chunk, at a skip that lands exactly on kScanStop, and
// also (where the scan would otherwise never end) at the end of the stream,
// at a chunk that reaches past the end or whose size, read as signed, points
// backwards. Those extra exits leave the record as the kScanStop exit does.
// False only for a "data" chunk the record cannot describe.
bool ScanChunks(TWaveFile& wave) {
  TStream& stream = *wave.Stream;
  const std::int64_t streamSize = stream.Size();
  for (int pass = 0; pass < kMaxChunks; ++pass) {
    const std::int64_t chunkStart = stream.Position();
    std::uint8_t raw[8] = {};
    if (stream.Read(raw, 8) < 8) return true;
    const ChunkHeader header{LittleEndian32(raw), LittleEndian32(raw + 4)};
    if (header.id == kData) return TakeDataChunk(wave, header.size);
    ReadChunkBody(wave, header);
    // Seeking on by "size minus what was read" lands behind the body whatever
    // was read of it, so go there directly, in 64 bits.
    const auto signedSize = static_cast<std::int32_t>(header.size);
    const std::int64_t next = chunkStart + 8 + signedSize;
    if (signedSize < 0 || next > streamSize) return true;
    stream.Seek(next, SeekOrigin::Beginning);
    if (next == kScanStop) return true;
  }
  return true;
}

bool DecideByFormatTag(TWaveFile& wave) {
  switch (wave.Format.wFormatTag) {
    case 0:  // no "fmt " chunk: the stream stays, no code
      return false;
    case WAVE_FORMAT_PCM: {
      const DWORD bytesPerFrame =
          CheckedDiv(wave.Format.nAvgBytesPerSec, wave.Format.nSamplesPerSec);
      wave.SampleCount = static_cast<std::int32_t>(
          CheckedDiv<std::int64_t>(wave.DataSize, static_cast<std::int64_t>(bytesPerFrame)));
      wave.ErrorCode = 0;
      return true;
    }
    case kFormatAdpcm:
      return FailureExit(wave, 9);
    default:
      return FailureExit(wave, 5);
  }
}

}  // namespace

bool WaveOpen(std::unique_ptr<TStream> stream, TWaveFile& wave) {
  wave = TWaveFile{};
  wave.Stream = std::move(stream);
  if (!wave.Stream || wave.Stream->Size() == 0) return FailureExit(wave, 1);
  TStream& s = *wave.Stream;
  s.Seek(0, SeekOrigin::Beginning);
  const FOURCC riff = ReadUInt32(s);
  const std::uint32_t formSize = ReadUInt32(s);
  if (riff != kRiff) return FailureExit(wave, 3);
  if (static_cast<std::int64_t>(formSize) != s.Size() - 8) return FailureExit(wave, 5);
  if (ReadUInt32(s) != kWave) return FailureExit(wave, 4);
  if (!ScanChunks(wave)) return FailureExit(wave, 5);
  return DecideByFormatTag(wave);
}

bool WaveRewind(TWaveFile& wave) {
  if (!wave.Stream) {
    wave.ErrorCode = 1;
    return false;
  }
  wave.Stream->Seek(wave.DataStart, SeekOrigin::Beginning);
  return true;
}

// One stream read straight into the caller's memory: no buffer of our own.
std::int32_t WaveRead(TWaveFile& wave, std::int32_t count, void* destination) {
  if (!wave.Stream) {
    wave.ErrorCode = 1;
    return -1;
  }
  const std::int64_t remainder =
      static_cast<std::int64_t>(wave.DataStart) + wave.DataSize - wave.Stream->Position();
  if (remainder <= 0 || count <= 0) return 0;
  const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(count, remainder));
  return wave.Stream->Read(destination, n);
}

bool WaveClose(TWaveFile& wave) {
  const bool wasOpen = wave.Stream != nullptr;
  wave = TWaveFile{};
  return wasOpen;
}

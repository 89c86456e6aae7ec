// The whole input is a file handed to the wave reader. Besides the sanitizers
// it checks what a caller relies on: the verdict does not depend on where the
// stream stood, a record is left in one of its three states, and the reads
// deliver exactly the file's bytes from DataStart on, never more than
// DataSize, the same after a rewind whatever the piece sizes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/Exception.h"
#include "platform/Stream.h"
#include "wave/DXWaveUtils.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::SeekOrigin;

struct Verdict {
  bool threw = false;
  bool result = false;
  bool streamKept = false;
  std::int32_t dataStart = 0, dataSize = 0, sampleCount = 0;
  std::uint8_t errorCode = 0;
  WAVEFORMATEX format{};

  bool operator==(const Verdict& o) const {
    return threw == o.threw && result == o.result && streamKept == o.streamKept &&
           dataStart == o.dataStart && dataSize == o.dataSize && sampleCount == o.sampleCount &&
           errorCode == o.errorCode && std::memcmp(&format, &o.format, sizeof format) == 0;
  }
};

Verdict Open(const Bytes& file, std::int64_t position, TWaveFile& wave) {
  auto stream = std::make_unique<platform::TMemoryStream>(file);
  stream->Seek(position, SeekOrigin::Beginning);
  Verdict v;
  try {
    v.result = WaveOpen(std::move(stream), wave);
  } catch (const Exception& e) {
    FUZZ_CHECK(e.Message() == "Division durch Null");
    v.threw = true;
  }
  v.streamKept = wave.Stream != nullptr;
  v.dataStart = wave.DataStart;
  v.dataSize = wave.DataSize;
  v.sampleCount = wave.SampleCount;
  v.errorCode = wave.ErrorCode;
  std::memcpy(&v.format, &wave.Format, sizeof v.format);
  return v;
}

std::uint32_t U32At(const Bytes& file, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4 && at + i < file.size(); ++i)
    v |= std::uint32_t{file[at + i]} << (8 * i);
  return v;
}

// The header tests come before any chunk and are simple enough to restate.
void CheckHeaderVerdict(const Bytes& file, const Verdict& v) {
  if (file.empty()) {
    FUZZ_CHECK(!v.result && v.errorCode == 1);
  } else if (file.size() < 4 || std::memcmp(file.data(), "RIFF", 4) != 0) {
    FUZZ_CHECK(!v.result && v.errorCode == 3);
  } else if (std::int64_t{U32At(file, 4)} != static_cast<std::int64_t>(file.size()) - 8) {
    FUZZ_CHECK(!v.result && v.errorCode == 5);
  } else if (file.size() < 12 || std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
    FUZZ_CHECK(!v.result && v.errorCode == 4);
  }
}

void CheckRecordState(const Bytes& file, const Verdict& v, const TWaveFile& wave) {
  if (v.threw || v.result) {
    // Only a PCM format gets as far as the sample count.
    FUZZ_CHECK(v.streamKept && v.errorCode == 0 && v.format.wFormatTag == WAVE_FORMAT_PCM);
  } else if (v.streamKept) {
    FUZZ_CHECK(v.errorCode == 0 && v.format.wFormatTag == 0);
  } else {
    FUZZ_CHECK(v.errorCode == 1 || v.errorCode == 3 || v.errorCode == 4 || v.errorCode == 5 ||
               v.errorCode == 9);
  }
  if (!v.streamKept) return;
  FUZZ_CHECK(v.dataStart >= 0 && v.dataSize >= 0);
  FUZZ_CHECK(std::int64_t{v.dataStart} + v.dataSize <= INT32_MAX);
  FUZZ_CHECK(v.dataStart <= static_cast<std::int64_t>(file.size()));
  // A "data" chunk was found (its header lies before DataStart): the stream waits there.
  if (v.dataStart != 0) FUZZ_CHECK(wave.Stream->Position() == v.dataStart);
}

// Reads up to the end in pieces drawn from random; odd counts in between.
// Pieces reach a little past what the file can deliver, not to a declared
// size of gigabytes.
Bytes ReadAll(TWaveFile& wave, fuzz::InputRandom& random, std::int32_t dataSize,
              std::size_t fileSize) {
  const long long largest = std::min<long long>(dataSize, static_cast<long long>(fileSize)) + 16;
  Bytes got;
  Bytes buffer;
  for (;;) {
    const std::int64_t before = wave.Stream->Position();
    if (random.Next() % 8 == 0) {
      const std::int32_t odd =
          random.Next() % 2 ? 0 : -static_cast<std::int32_t>(random.Between(1, INT32_MAX));
      std::uint8_t guard = 0;
      FUZZ_CHECK(WaveRead(wave, odd, &guard) == 0);
      FUZZ_CHECK(wave.Stream->Position() == before);
    }
    const long long range = random.Next() % 3 == 0 ? 16 : largest;
    const auto piece = static_cast<std::int32_t>(random.Between(1, range));
    buffer.assign(static_cast<std::size_t>(piece), 0);
    const std::int32_t n = WaveRead(wave, piece, buffer.data());
    FUZZ_CHECK(n >= 0 && n <= piece);
    FUZZ_CHECK(wave.Stream->Position() == before + n);
    if (n == 0) break;
    got.insert(got.end(), buffer.begin(), buffer.begin() + n);
    FUZZ_CHECK(got.size() <= static_cast<std::size_t>(dataSize));
  }
  std::uint8_t byte = 0;
  FUZZ_CHECK(WaveRead(wave, 1, &byte) == 0);
  return got;
}

void CheckReads(const Bytes& file, const Verdict& v, TWaveFile& wave, fuzz::InputRandom& random) {
  if (!v.streamKept) {
    std::uint8_t byte = 0;
    FUZZ_CHECK(WaveRead(wave, 1, &byte) == -1 && wave.ErrorCode == 1);
    FUZZ_CHECK(!WaveRewind(wave));
    return;
  }
  const std::int64_t end = std::min<std::int64_t>(std::int64_t{v.dataStart} + v.dataSize,
                                                  static_cast<std::int64_t>(file.size()));
  const Bytes expected(file.begin() + v.dataStart,
                       file.begin() + std::max<std::int64_t>(end, v.dataStart));
  FUZZ_CHECK(WaveRewind(wave));
  FUZZ_CHECK(wave.Stream->Position() == v.dataStart);
  const Bytes first = ReadAll(wave, random, v.dataSize, file.size());
  FUZZ_CHECK(first == expected);
  FUZZ_CHECK(WaveRewind(wave));
  const Bytes second = ReadAll(wave, random, v.dataSize, file.size());
  FUZZ_CHECK(second == first);
  FUZZ_CHECK(wave.ErrorCode == v.errorCode);
}

void CheckClosed(TWaveFile& wave, bool wasOpen) {
  FUZZ_CHECK(WaveClose(wave) == wasOpen);
  const WAVEFORMATEX zero{};
  FUZZ_CHECK(wave.Stream == nullptr && wave.DataStart == 0 && wave.DataSize == 0 &&
             wave.SampleCount == 0 && wave.ErrorCode == 0 &&
             std::memcmp(&wave.Format, &zero, sizeof zero) == 0);
  FUZZ_CHECK(!WaveClose(wave));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes file(data, data + size);
  fuzz::InputRandom random(data, size, 0x5157);

  TWaveFile wave;
  const Verdict fromStart = Open(file, 0, wave);
  CheckHeaderVerdict(file, fromStart);
  CheckRecordState(file, fromStart, wave);
  CheckReads(file, fromStart, wave, random);

  // Opened again into the same record, which still holds the first stream,
  // now handed over standing somewhere inside the file (or beyond its end).
  const std::int64_t position = random.Between(1, static_cast<long long>(size) + 8);
  const Verdict fromInside = Open(file, position, wave);
  FUZZ_CHECK(fromInside == fromStart);
  CheckReads(file, fromInside, wave, random);
  CheckClosed(wave, fromInside.streamKept);
  return 0;
}

/*
 * Opens RIFF images held in memory and checks the whole record WaveOpen leaves behind: result,
 * error code, whether the stream was kept, where the data lies and how many samples it counts.
 * Files are put together from chunks whose declared sizes may be false, then wrapped in a memory
 * stream whose ownership passes to WaveOpen. Reading, rewinding and closing then work on the same
 * TWaveFile, so a test calls WaveOpen first unless it is about a closed record. Sizes near and
 * above 2 GiB come from a stream that computes its bytes instead of storing them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/Exception.h"
#include "wave/DXWaveUtils.h"
#include "wave/WaveFixtures.h"

using namespace wavetest;
using platform::SeekOrigin;
using platform::TMemoryStream;

namespace {

std::unique_ptr<platform::TStream> StreamAt(const Bytes& bytes, std::int64_t position) {
  auto stream = std::make_unique<TMemoryStream>(bytes);
  stream->Seek(position, SeekOrigin::Beginning);
  return stream;
}

// The state a record must have after WaveClose. ErrorCode counts too, so a code left by an earlier
// failure has to be gone, and the format is compared as a whole block of bytes.
void ExpectCleared(const TWaveFile& wave) {
  EXPECT_EQ(wave.Stream, nullptr);
  EXPECT_EQ(wave.DataStart, 0);
  EXPECT_EQ(wave.DataSize, 0);
  EXPECT_EQ(wave.SampleCount, 0);
  EXPECT_EQ(wave.ErrorCode, 0);
  const WAVEFORMATEX zero{};
  EXPECT_EQ(std::memcmp(&wave.Format, &zero, sizeof zero), 0);
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Data(std::size_t n) { return Chunk("data", Pattern(n)); }
Bytes U32(std::uint32_t v) {
  Bytes b;
  AppendU32(b, v);
  return b;
}
// Takes its first argument by value, so the caller's bytes stay as they are. Bytes joined on
// behind a finished Riff() are not counted in its form size, which is how the case with one byte
// too many is made.
Bytes Concat(Bytes a, const Bytes& b) {
  Append(a, b);
  return a;
}

// One row of the table and the record it must leave. A false result does not imply an error code:
// rows that fail with code 0 keep their stream, rows with any other code lose it. Most rows leave
// cbSize at 0.
struct OpenCase {
  const char* name;
  Bytes bytes;
  bool result;
  int errorCode;
  bool streamKept;
  std::int32_t dataStart, dataSize, sampleCount;
  WORD tag;
  WORD cbSize = 0;
};

TEST(WaveOpen, VerdictAndRecordForEachKindOfFile) {
  // Offsets add up from 12 bytes of RIFF header, 24 of a plain fmt chunk and 8 per further chunk
  // header, so data normally starts at 12 + 24 + 8 = 44. Chunks follow each other unpadded, even
  // at odd sizes. With a pad byte at 47, the next header is read one byte early: its size becomes
  // 'a', 4, 0, 0, or 1121, which leads past the end of the 60-byte file. A LIST of 2004 bytes ends
  // at 36 + 8 + 2004 = 2048 and stops the search; one byte more and the data is found at 2057.
  const OpenCase cases[] = {
      {"PCM 44.1 kHz 16-bit stereo", Riff({Fmt(), Data(176400)}), true, 0, true, 44, 176400, 44100,
       1},
      {"empty stream", {}, false, 1, false, 0, 0, 0, 0},
      {"form size one too large", Riff({Fmt(), Data(4)}, "WAVE", 1), false, 5, false, 0, 0, 0, 0},
      {"form size one too small", Riff({Fmt(), Data(4)}, "WAVE", -1), false, 5, false, 0, 0, 0, 0},
      {"one byte behind the form", Concat(Riff({Fmt(), Data(4)}), {0}), false, 5, false, 0, 0, 0,
       0},
      {"text file", Text("Hallo, dies ist keine Wave-Datei.\n"), false, 3, false, 0, 0, 0, 0},
      {"lower-case riff", Concat(Text("riff"), Concat(U32(4), Text("WAVE"))), false, 3, false, 0, 0,
       0, 0},
      {"RIFF AVI", Riff({Chunk("LIST", Pattern(12))}, "AVI "), false, 4, false, 0, 0, 0, 0},
      {"ends behind the form size", Concat(Text("RIFF"), U32(0)), false, 4, false, 0, 0, 0, 0},
      {"chunk header cut short", Riff({Bytes{'f', 'm', 't', ' ', 16, 0}}), false, 0, true, 0, 0, 0,
       0},
      {"16-byte fmt: next header right behind", Riff({Fmt(), Data(4)}), true, 0, true, 44, 4, 1, 1,
       0},
      {"50-byte fmt: 18 read, 32 skipped",
       Riff({Chunk("fmt ", FmtBody(1, 2, 44100, 16, 50, 22)), Data(8)}), true, 0, true, 78, 8, 2, 1,
       22},
      {"LIST of odd size and a second fmt skipped",
       Riff({Fmt(), Chunk("LIST", Pattern(33)), Fmt(3, 1, 8000, 32), Data(8)}), true, 0, true, 109,
       8, 2, 1},
      {"pad byte read as the next header", Riff({Fmt(), Chunk("odd ", {1, 2, 3}), {0}, Data(4)}),
       true, 0, true, 0, 0, 0, 1},
      {"chunk ending at 2048 hides the data", Riff({Fmt(), Chunk("LIST", Bytes(2004)), Data(4)}),
       true, 0, true, 0, 0, 0, 1},
      {"skip past 2048 goes on", Riff({Fmt(), Chunk("LIST", Bytes(2005)), Data(4)}), true, 0, true,
       2057, 4, 1, 1},
      {"data before fmt", Riff({Data(4), Fmt()}), false, 0, true, 20, 4, 0, 0},
      {"ids compare with case", Riff({Chunk("FMT ", FmtBody(1, 2, 44100, 16)), Data(4)}), false, 0,
       true, 44, 4, 0, 0},
      {"IEEE float", Riff({Fmt(3, 2, 44100, 32), Data(8)}), false, 5, false, 44, 8, 0, 3},
      {"extensible", Riff({Fmt(0xFFFE, 2, 44100, 16), Data(8)}), false, 5, false, 44, 8, 0, 0xFFFE},
      {"ADPCM with fact", Riff({Fmt(2, 2, 44100, 4), Chunk("fact", U32(12345)), Data(8)}), false, 9,
       false, 56, 8, 12345, 2},
      {"no data chunk", Riff({Fmt()}), true, 0, true, 0, 0, 0, 1},
      {"size far past the end",
       Riff({Fmt(), ChunkDeclaring("LIST", 0x70000000, Bytes(4)), Data(4)}), true, 0, true, 0, 0, 0,
       1},
      {"size reading negative",
       Riff({Fmt(), ChunkDeclaring("LIST", 0xFFFFFFF0, Bytes(4)), Data(4)}), true, 0, true, 0, 0, 0,
       1},
      {"data larger than the file", Riff({Fmt(), ChunkDeclaring("data", 1000000, Pattern(8))}),
       true, 0, true, 44, 1000000, 250000, 1},
      {"data size reading negative", Riff({Fmt(), ChunkDeclaring("data", 0x80000000, Pattern(8))}),
       false, 5, false, 0, 0, 0, 1},
      {"data reaching past 2 GiB", Riff({Fmt(), ChunkDeclaring("data", 0x7FFFFFF0, Pattern(8))}),
       false, 5, false, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    // A stream handed over at any position is read from its beginning.
    for (std::int64_t at : {std::int64_t{0}, static_cast<std::int64_t>(c.bytes.size() / 2)}) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(at));
      TWaveFile wave;
      // WaveOpen takes the stream over, so each starting position gets a new one, and a new record
      // as well.
      EXPECT_EQ(WaveOpen(StreamAt(c.bytes, at), wave), c.result);
      EXPECT_EQ(wave.ErrorCode, c.errorCode);
      EXPECT_EQ(wave.Stream != nullptr, c.streamKept);
      EXPECT_EQ(wave.DataStart, c.dataStart);
      EXPECT_EQ(wave.DataSize, c.dataSize);
      EXPECT_EQ(wave.SampleCount, c.sampleCount);
      EXPECT_EQ(wave.Format.wFormatTag, c.tag);
      EXPECT_EQ(wave.Format.cbSize, c.cbSize);
      // After a successful open the stream stands on the first data byte, so WaveRead can follow
      // without a rewind. Where no data was found there is no such place to check.
      if (c.result && c.dataSize > 0) {
        EXPECT_EQ(wave.Stream->Position(), c.dataStart);
      }
    }
  }
}

TEST(WaveOpen, NilStreamFailsWithCodeOne) {
  TWaveFile wave;
  EXPECT_FALSE(WaveOpen(nullptr, wave));
  EXPECT_EQ(wave.ErrorCode, 1);
}

TEST(WaveOpen, FormatWithoutWholeBytesPerSampleRaisesDivisionByZero) {
  // Block align is 4 in both formats, so the exception comes from the rates: the first has a
  // sample rate of 0, the second 100 average bytes per second at 44100 Hz, which is 0 whole bytes
  // per sample.
  const Bytes formats[] = {FmtBody(1, 2, 0, 16, 16, 0, 176400),
                           FmtBody(1, 2, 44100, 16, 16, 0, 100)};
  for (const auto& body : formats) {
    TWaveFile wave;
    try {
      WaveOpen(StreamAt(Riff({Chunk("fmt ", body), Data(8)}), 0), wave);
      ADD_FAILURE() << "no exception";
    } catch (const EDivByZero& e) {
      EXPECT_EQ(e.Message(), "Division durch Null");
    }
    // The exception leaves a half-filled record: the stream is still held and the code is 0, so
    // ErrorCode alone does not reveal this failure.
    EXPECT_EQ(wave.ErrorCode, 0);
    EXPECT_NE(wave.Stream, nullptr);
  }
}

// The data is followed by another chunk, which no read may reach.
TEST(WaveRead, PiecesOfAnySizeGiveTheWholeDataByteForByte) {
  // 10007 is no multiple of 7 or 4096, so those pieces end in a short read of 4 and 1815 bytes.
  // The 8-bit mono format makes a frame one byte, so any piece size falls on whole frames.
  const Bytes samples = Pattern(10007);
  TWaveFile wave;
  ASSERT_TRUE(WaveOpen(
      StreamAt(Riff({Fmt(1, 1, 8000, 8), Chunk("data", samples), Chunk("LIST", Bytes(64, 0xAA))}),
               0),
      wave));
  for (std::int32_t piece : {1, 7, 4096, 10007, 20000}) {
    SCOPED_TRACE(piece);
    // The previous round left the stream at the end of the data; without the rewind the next one
    // would read nothing.
    ASSERT_TRUE(WaveRewind(wave));
    Bytes got;
    Bytes buffer(static_cast<std::size_t>(piece));
    std::int32_t n;
    while ((n = WaveRead(wave, piece, buffer.data())) > 0) {
      ASSERT_LE(n, piece);
      got.insert(got.end(), buffer.begin(), buffer.begin() + n);
    }
    // The loop also ends on -1, so this tells the end of the data from a failed read. Asking again
    // at the end must give 0 once more.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(got, samples);
    EXPECT_EQ(WaveRead(wave, piece, buffer.data()), 0);
  }
}

TEST(WaveRead, DataDeclaredPastTheEndReadsWhatIsThere) {
  TWaveFile wave;
  ASSERT_TRUE(
      WaveOpen(StreamAt(Riff({Fmt(), ChunkDeclaring("data", 1000000, Pattern(10))}), 0), wave));
  Bytes buffer(64);
  // The declared million bytes do not matter here: the stream ends after 10, which counts as a
  // normal end of data and sets no error code.
  EXPECT_EQ(WaveRead(wave, 64, buffer.data()), 10);
  EXPECT_EQ(WaveRead(wave, 64, buffer.data()), 0);
  EXPECT_EQ(wave.ErrorCode, 0);
}

TEST(WaveRecord, ClosedRecordRefusesAndCloseClears) {
  TWaveFile wave;
  std::uint8_t byte = 0;
  EXPECT_EQ(WaveRead(wave, 1, &byte), -1);
  EXPECT_EQ(wave.ErrorCode, 1);
  // Reset so that the 1 checked next is known to come from WaveRewind and not from the read before
  // it.
  wave.ErrorCode = 0;
  EXPECT_FALSE(WaveRewind(wave));
  EXPECT_EQ(wave.ErrorCode, 1);
  // Closing a record that holds no stream returns false but still clears it, including the code 1
  // just set.
  EXPECT_FALSE(WaveClose(wave));
  ExpectCleared(wave);

  ASSERT_TRUE(WaveOpen(StreamAt(Riff({Fmt(), Data(8)}), 0), wave));
  EXPECT_TRUE(WaveClose(wave));
  ExpectCleared(wave);
}

// Stands for a file of 2 to 4 GB: zeros, with a few stretches of bytes.
class SparseStream final : public platform::TStream {
 public:
  struct Patch {
    std::int64_t at;
    Bytes bytes;
  };
  SparseStream(std::vector<Patch> patches, std::int64_t size)
      : patches_(std::move(patches)), size_(size) {}
  std::int32_t Read(void* buffer, std::int32_t count) override {
    // A position beyond the end gives a negative remainder, which becomes 0 bytes. The upper bound
    // is kept from going below 0 because std::clamp needs its bounds in order.
    std::int64_t n = std::clamp<std::int64_t>(size_ - position_, 0, std::max(count, 0));
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::int64_t i = 0; i < n; ++i, ++position_) out[i] = ByteAt(position_);
    return static_cast<std::int32_t>(n);
  }
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override {
    std::int64_t base = origin == SeekOrigin::Beginning ? 0
                        : origin == SeekOrigin::Current ? position_
                                                        : size_;
    // A target before the start is ignored and the position stays; one past the end is accepted,
    // and reads there return 0.
    if (base + offset >= 0) position_ = base + offset;
    return position_;
  }
  std::int64_t Position() const override { return position_; }
  std::int64_t Size() const override { return size_; }

 private:
  std::uint8_t ByteAt(std::int64_t pos) const {
    // Where patches overlap, the first in the list wins.
    for (const auto& p : patches_)
      if (pos >= p.at && pos < p.at + static_cast<std::int64_t>(p.bytes.size()))
        return p.bytes[static_cast<std::size_t>(pos - p.at)];
    return 0;
  }
  std::vector<Patch> patches_;
  std::int64_t size_;
  std::int64_t position_ = 0;
};

TEST(WaveOpen, FilesBeyondTwoGigabytes) {
  const std::int64_t size = 3LL << 30;
  // Riff() writes the size of the few bytes it was given, so bytes 4 to 7 are replaced by the size
  // of the pretended file less 8, here 0xBFFFFFF8. Otherwise the form size would not match the
  // stream.
  auto head = [&](const std::vector<Bytes>& chunks) {
    Bytes bytes = Riff(chunks);
    const Bytes form = U32(static_cast<std::uint32_t>(size - 8));
    std::copy(form.begin(), form.end(), bytes.begin() + 4);
    return bytes;
  };
  // Data that ends below 2 GiB opens and reads from its start.
  TWaveFile wave;
  // The data ends at 44 + 0x7FFFFF00 = 0x7FFFFF2C, just below 0x80000000.
  ASSERT_TRUE(WaveOpen(std::make_unique<SparseStream>(
                           std::vector<SparseStream::Patch>{
                               {0, head({Fmt(), ChunkDeclaring("data", 0x7FFFFF00, Pattern(4))})}},
                           size),
                       wave));
  EXPECT_EQ(wave.DataStart, 44);
  EXPECT_EQ(wave.DataSize, 0x7FFFFF00);
  std::uint8_t first[4] = {};
  EXPECT_EQ(WaveRead(wave, 4, first), 4);
  EXPECT_EQ(Bytes(first, first + 4), Pattern(4));

  // Data behind a LIST that carries it past 2 GiB cannot be described: refused.
  const std::int64_t dataAt = 0x80000000LL;
  // The LIST body starts at 44, so this size ends it exactly at 2 GiB. The data behind the next
  // header would start at 0x80000008, more than a signed 32-bit number holds.
  const auto listSize = static_cast<std::uint32_t>(dataAt - 44);
  EXPECT_FALSE(WaveOpen(
      std::make_unique<SparseStream>(
          std::vector<SparseStream::Patch>{{0, head({Fmt(), ChunkDeclaring("LIST", listSize, {})})},
                                           {dataAt, ChunkDeclaring("data", 16, {})}},
          size),
      wave));
  // The record still held the stream of the first half; after the refusal neither that one nor the
  // new one may remain.
  EXPECT_EQ(wave.ErrorCode, 5);
  EXPECT_EQ(wave.Stream, nullptr);
}

}  // namespace

// The conversion read as a WAV file: byte for byte the export's copy, in
// reads of any size, after rewinds and seeks, and the reader of WAV files
// takes it as CD audio.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "disc/CdWavStream.h"
#include "disc/Export.h"
#include "disc/ExportFixture.h"
#include "testsupport/Encoded.h"
#include "wave/DXWaveUtils.h"

namespace disc {
namespace {

class CdWavStreamTest : public disctest::TempFolderTest {
 protected:
  std::string CopyBytes(const std::string& path) {
    ExportRequest request;
    request.Paths = {path};
    request.Folder = Path("");
    request.WithCdText = false;
    const ExportReport report = ExportDisc(request);
    EXPECT_TRUE(report.Ok) << report.Error;
    if (report.Copies.size() != 1) return {};
    std::ifstream in(report.Copies[0], std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static std::string ReadAll(platform::TStream& stream, std::int32_t chunk) {
    std::string all;
    std::vector<char> buffer(static_cast<std::size_t>(chunk));
    for (std::int32_t n; (n = stream.Read(buffer.data(), chunk)) > 0;) all.append(buffer.data(), n);
    return all;
  }
};

TEST_F(CdWavStreamTest, ReadsAsTheCopyIsWrittenInAnyPieces) {
  disctest::WriteSound(Path("src.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2,
                       disctest::Sine(44100, 5 * 44100, 2, 440, 0.5));
  struct Case {
    const char* name;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"a.flac", {}},
      {"b.mp3", {"-c:a", "libmp3lame"}},
      {"d.aiff", {"-ar", "32000", "-ac", "1", "-c:a", "pcm_s24be"}},
  };
  for (const Case& c : cases) {
    const std::string path = Path(c.name);
    ASSERT_TRUE(testsupport::Encode(Path("src.wav"), path, c.options));
    const std::optional<SourceFormat> format = ProbeSource(path);
    ASSERT_TRUE(format);
    const std::string copy = CopyBytes(path);
    for (const std::int32_t chunk : {4, 1001, 1 << 20}) {
      CdWavStream stream(path, *format);
      EXPECT_EQ(stream.Size(), static_cast<std::int64_t>(copy.size())) << c.name;
      EXPECT_TRUE(ReadAll(stream, chunk) == copy) << c.name << " in reads of " << chunk;
    }
    // Read part-way, then from the start again, and from a frame in the middle.
    CdWavStream stream(path, *format);
    ReadAll(stream, 1 << 16);
    stream.Seek(0, platform::SeekOrigin::Beginning);
    EXPECT_TRUE(ReadAll(stream, 4096) == copy) << c.name;
    // The resampler, started part-way, settles on the same samples only
    // nearly; at 44,100 Hz every sample is the copy's.
    if (format->Rate == 44100) {
      stream.Seek(44 + 4 * 100000, platform::SeekOrigin::Beginning);
      EXPECT_TRUE(ReadAll(stream, 4096) == copy.substr(44 + 4 * 100000)) << c.name;
    }

    TWaveFile wave;
    ASSERT_TRUE(WaveOpen(std::make_unique<CdWavStream>(path, *format), wave)) << c.name;
    EXPECT_EQ(wave.Format.nSamplesPerSec, 44100u);
    EXPECT_EQ(wave.Format.nChannels, 2);
    EXPECT_EQ(static_cast<std::size_t>(wave.DataSize), copy.size() - 44);
    WaveClose(wave);
  }
}

}  // namespace
}  // namespace disc

// Titles in other formats, made by ffmpeg as users get them: counted by
// what decodes, never by the header's claim; an MP3 without its encoder's
// gapless tag marked; damaged files refused with the reason; the export's
// copies of lossless titles sample for sample the source.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "disc/Export.h"
#include "disc/ExportFixture.h"
#include "disc/detail/Mp3Gapless.h"
#include "testsupport/Encoded.h"

namespace disc {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr std::int64_t kSourceFrames = 441000;  // 10 s

// A full decode, as the player and the copy will read it.
std::int64_t DecodedFrames(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return -1;
  std::vector<short> block(8192 * static_cast<std::size_t>(info.channels));
  std::int64_t frames = 0;
  for (sf_count_t n; (n = sf_readf_short(file, block.data(), 8192)) > 0;) frames += n;
  sf_close(file);
  return frames;
}

std::int64_t ClaimedFrames(const std::string& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file) sf_close(file);
  return file ? info.frames : -1;
}

class DecodedTitleTest : public disctest::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    samples_ = disctest::Pattern(kSourceFrames, 3);
    // Music-like, so that lossy coders keep it audible: a sine under the pattern.
    for (std::size_t i = 0; i < samples_.size(); ++i)
      samples_[i] = static_cast<std::int16_t>(samples_[i] / 8 +
                                              8000 * std::sin(static_cast<double>(i / 2) / 20));
    disctest::WriteCdWav(Path("source.wav"), samples_);
  }
  std::string Made(const std::string& name, const std::vector<std::string>& options = {}) {
    const std::string path = Path(name);
    EXPECT_TRUE(testsupport::Encode(Path("source.wav"), path, options)) << name;
    return path;
  }
  std::vector<std::int16_t> samples_;
};

TEST_F(DecodedTitleTest, EachFormatCountsWhatDecodes) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    const char* codec;
    std::int64_t frames;  // at the file's rate; 0: as many as decode
    std::uint32_t rate;
  };
  const Case cases[] = {
      {"a.flac", {}, "FLAC", kSourceFrames, 44100},
      {"a.aiff", {}, "AIFF", kSourceFrames, 44100},
      {"c.aifc", {"-c:a", "pcm_s16be", "-f", "aiff"}, "AIFF", kSourceFrames, 44100},
      {"a.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}, "MP3", kSourceFrames, 44100},
      {"a.ogg", {"-c:a", "libvorbis"}, "Ogg Vorbis", kSourceFrames, 44100},
      {"a.opus", {"-c:a", "libopus"}, "Opus", 0, 48000},
      {"m.flac", {"-ar", "22050", "-ac", "1"}, "FLAC", kSourceFrames / 2, 22050},
  };
  for (const Case& c : cases) {
    const std::string path = Made(c.name, c.options);
    const std::optional<SourceFormat> format = ProbeSource(path);
    ASSERT_TRUE(format) << c.name;
    EXPECT_EQ(format->Codec, c.codec) << c.name;
    EXPECT_EQ(format->Rate, c.rate) << c.name;
    EXPECT_EQ(format->Frames, c.frames ? c.frames : DecodedFrames(path)) << c.name;
    EXPECT_FALSE(format->CdAudio) << c.name;
    EXPECT_FALSE(format->NoGapless) << c.name;
    EXPECT_THAT(ConversionText(*format), StartsWith(std::string(c.codec) + ", "));
    EXPECT_THAT(ConversionText(*format), Not(HasSubstr("WAV")));
  }
}

TEST_F(DecodedTitleTest, AFlacFileThatClaimsNoLengthIsCountedAllTheSame) {
  // As a FLAC encoder writing to a pipe leaves it: the total in STREAMINFO 0.
  const std::string path = Made("piped.flac");
  std::string bytes = Load("piped.flac");
  ASSERT_EQ(bytes.substr(0, 4), "fLaC");
  bytes[21] = static_cast<char>(bytes[21] & 0xF0);
  for (std::size_t i = 22; i < 26; ++i) bytes[i] = 0;
  Store("piped.flac", bytes);
  const std::optional<SourceFormat> format = ProbeSource(path);
  ASSERT_TRUE(format);
  EXPECT_EQ(format->Frames, kSourceFrames);
}

TEST_F(DecodedTitleTest, AnMp3WithoutItsGaplessTagIsCountedAsDecodedAndMarked) {
  const std::string path = Made("bare.mp3", {"-c:a", "libmp3lame", "-write_xing", "0"});
  const std::optional<SourceFormat> format = ProbeSource(path);
  ASSERT_TRUE(format);
  // The decoder's delay and the encoder's padding are left in: the claim
  // from its size is neither the source's length nor what decodes.
  EXPECT_NE(ClaimedFrames(path), DecodedFrames(path));
  EXPECT_EQ(format->Frames, DecodedFrames(path));
  EXPECT_TRUE(format->NoGapless);
  EXPECT_THAT(ConversionText(*format),
              HasSubstr("ohne Lückenlos-Angaben: kann am Anfang und Ende knacken"));
}

TEST_F(DecodedTitleTest, DamagedFilesAreRefusedWithWhy) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool cut;  // else bytes overwritten
    const char* why;
  };
  const Case cases[] = {
      {"cut.flac", {}, true, "Beschädigte FLAC-Datei: nur 0:0"},
      {"bad.flac", {}, false, "Beschädigte FLAC-Datei: nur 0:0"},
      {"cut.mp3", {"-c:a", "libmp3lame"}, true, "Beschädigte MP3-Datei: nur 0:0"},
      {"bad.mp3", {"-c:a", "libmp3lame"}, false, "Beschädigte MP3-Datei: "},
  };
  for (const Case& c : cases) {
    const std::string path = Made(c.name, c.options);
    c.cut ? testsupport::CutFile(path, 0.6) : testsupport::DamageFile(path, 4000);
    std::string damage;
    EXPECT_FALSE(ProbeSource(path, &damage)) << c.name;
    EXPECT_THAT(damage, StartsWith(c.why)) << c.name;
  }
}

TEST_F(DecodedTitleTest, TheExportCopiesLosslessTitlesExactlyAndRefusesADamagedOne) {
  const std::string flac = Made("01 eins.flac");
  const std::string mp3 = Made("02 zwei.mp3", {"-c:a", "libmp3lame", "-write_xing", "0"});
  ExportRequest request;
  request.Paths = {flac, mp3};
  request.Folder = Path("");
  request.WithCdText = false;
  const ExportReport report = ExportDisc(request);
  ASSERT_TRUE(report.Ok) << report.Error;
  ASSERT_EQ(report.Copies.size(), 2u);
  EXPECT_EQ(disctest::ReadShorts(report.Copies[0]), samples_);
  SF_INFO info{};
  disctest::ReadShorts(report.Copies[1], &info);
  EXPECT_EQ(info.frames, DecodedFrames(mp3));
  EXPECT_EQ(info.samplerate, 44100);
  EXPECT_THAT(report.Notes, testing::Contains(testing::AllOf(HasSubstr("02 zwei.mp3"),
                                                             HasSubstr(kNoGaplessText))));
  EXPECT_THAT(report.Notes, testing::Not(testing::Contains(HasSubstr("01 eins.flac"))));

  testsupport::CutFile(flac, 0.5);
  const ExportReport refused = ExportDisc(request);
  EXPECT_FALSE(refused.Ok);
  EXPECT_THAT(refused.Error, HasSubstr("01 eins.flac"));
  EXPECT_THAT(refused.Error, HasSubstr("Beschädigte FLAC-Datei"));
}

// The tag's reader on frames laid out by hand: the places it must find
// past ID3 tags and junk, and the frames too short to hold what they claim.
TEST(Mp3GaplessTest, FindsTheLameFieldsOnlyWhereTheyLie) {
  using detail::Id3v2Size;
  using detail::ReadMp3Gapless;
  // MPEG-1 layer III, 128 kbit/s, 44,100 Hz, stereo: 417 bytes a frame.
  const auto frame = [](bool withTag, bool crc) {
    std::vector<std::uint8_t> f(417, 0);
    f[0] = 0xFF;
    f[1] = crc ? 0xFA : 0xFB;
    f[2] = 0x90;
    f[3] = 0x00;
    if (withTag) {
      const std::size_t at = 4 + (crc ? 2 : 0) + 32;
      std::copy_n("Info", 4, f.begin() + static_cast<std::ptrdiff_t>(at));
      f[at + 7] = 0x01;  // frames only
      const std::size_t lame = at + 8 + 4;
      f[lame + 21] = 0x24;  // delay 576, padding 792
      f[lame + 22] = 0x03;
      f[lame + 23] = 0x18;
    }
    return f;
  };
  const auto join = [](std::vector<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const std::vector<std::uint8_t> id3{'I', 'D', '3', 4,   0,   0x10, 0, 0,    0, 5, 1, 2, 3,
                                      4,   5,   '3', 'D', 'I', 4,    0, 0x10, 0, 0, 0, 5};
  EXPECT_EQ(Id3v2Size(id3.data(), id3.size()), id3.size());

  const auto tagged = join({{0xFF, 0x00, 0x12}, frame(true, false), frame(false, false)});
  const detail::Mp3Gapless found = ReadMp3Gapless(tagged.data(), tagged.size());
  EXPECT_TRUE(found.Found);
  EXPECT_EQ(found.Delay, 576);
  EXPECT_EQ(found.Padding, 792);
  const auto withCrc = join({frame(true, true), frame(false, true)});
  EXPECT_TRUE(ReadMp3Gapless(withCrc.data(), withCrc.size()).Found);

  const auto plain = join({frame(false, false), frame(false, false)});
  EXPECT_FALSE(ReadMp3Gapless(plain.data(), plain.size()).Found);
  const auto cut = frame(true, false);
  EXPECT_FALSE(ReadMp3Gapless(cut.data(), 100).Found);
}

}  // namespace
}  // namespace disc

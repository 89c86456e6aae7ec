// CD-ready copies: what the export reads, how it names the conversion, and
// that a copy keeps a sine's frequency and level, has the right length, is
// bit-exact where no rounding is needed, and cdrdao takes it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "disc/Export.h"
#include "disc/ExportFixture.h"

namespace disc {
namespace {

using ::testing::HasSubstr;

class CdCopyTest : public disctest::TempFolderTest {};

// Writes one short file per format and checks both the verdict and the text shown for it. Only
// 44.1 kHz, 16 bit, stereo with a plain header counts as CD audio.
TEST_F(CdCopyTest, ProbeNamesWhatTheExportConverts) {
  struct Case {
    const char* name;
    int format, rate, channels;
    bool cdAudio;
    const char* text;
  };
  // The text always names rate and depth, then adds what else differs. ext.wav has CD values
  // throughout and is converted for its header alone. Six channels cannot be converted, and that
  // text leaves out the extended header.
  const Case cases[] = {
      {"cd.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, true, ""},
      {"48k24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, false,
       "48.000 Hz, 24 Bit: wird beim Export für die CD umgewandelt"},
      {"ext.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 44100, 2, false,
       "44.100 Hz, 16 Bit, erweiterter WAV-Kopf: wird beim Export für die CD umgewandelt"},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, false,
       "44.100 Hz, 32 Bit Gleitkomma: wird beim Export für die CD umgewandelt"},
      {"mono8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 1, false,
       "22.050 Hz, 8 Bit, Mono: wird beim Export für die CD umgewandelt"},
      {"six.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 48000, 6, false,
       "48.000 Hz, 16 Bit, 6 Kanäle: kann nicht für die CD umgewandelt werden"},
  };
  for (const Case& c : cases) {
    // The buffer holds 1000 samples for each channel, while Frames must be 1000 whatever the
    // channel count.
    disctest::WriteSound(Path(c.name), c.format, c.rate, c.channels,
                         std::vector<double>(static_cast<std::size_t>(1000 * c.channels)));
    const std::optional<SourceFormat> format = ProbeSource(Path(c.name));
    // Stops here because format is dereferenced below.
    ASSERT_TRUE(format) << c.name;
    EXPECT_EQ(format->CdAudio, c.cdAudio) << c.name;
    EXPECT_EQ(format->Frames, 1000) << c.name;
    EXPECT_EQ(ConversionText(*format), c.text);
  }
  Store("junk.wav", "RIFF\x10\0\0\0WAVEjunk");
  EXPECT_FALSE(ProbeSource(Path("junk.wav")));
  EXPECT_FALSE(ProbeSource(Path("missing.wav")));
}

// The positive-going zero crossings a second and the level in dB (RMS
// against full scale) of one channel, away from the edges.
struct Measured {
  double Hz = 0;
  double Db = -1000;
  double Off = 1;  // the largest distance from the source's sine: no delay, no distortion
};
// Looks at one channel and leaves out half a second at either end, where a resampler's filter has
// no full input. The recording must be longer than one second, or the unsigned end index would
// wrap around.
Measured Measure(const std::vector<std::int16_t>& stereo, int channel) {
  const std::size_t frames = stereo.size() / 2;
  const std::size_t from = 44100 / 2, to = frames - 44100 / 2;
  double energy = 0, off = 0;
  int crossings = 0;
  for (std::size_t i = from; i < to; ++i) {
    // Dividing by 32768 puts full scale at 1.0, the scale the source sine was written in.
    const double v = stereo[2 * i + static_cast<std::size_t>(channel)] / 32768.0;
    energy += v * v;
    // The reference is fixed at 1000 Hz and amplitude 0.5, so the function fits only sources
    // written with these values. A delay shows up here even when frequency and level are right.
    off = std::max(off,
                   std::fabs(v - 0.5 * std::sin(2 * M_PI * 1000 * static_cast<double>(i) / 44100)));
    // True once per period, when the sample before is negative and this one is not. The index i -
    // 1 is valid because the loop starts at 22050.
    crossings += stereo[2 * (i - 1) + static_cast<std::size_t>(channel)] < 0 && v >= 0;
  }
  const double seconds = static_cast<double>(to - from) / 44100;
  // The mean square goes through 10 log10, which equals 20 log10 of the RMS: a sine of amplitude
  // 0.5 has mean square 0.125, or -9.03 dB.
  return {crossings / seconds, 10 * std::log10(energy / static_cast<double>(to - from)), off};
}

// Exports all sources as one disc, then compares each copy with its source by position, so
// report.Copies must keep the order of request.Paths.
TEST_F(CdCopyTest, CopiesKeepFrequencyLevelAndLength) {
  struct Case {
    const char* name;
    int format, rate, channels;
  };
  const Case cases[] = {
      {"48k.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2},
      {"22k mono 8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 1},
      {"96k 24 ext.wav", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 96000, 2},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2},
      {"5 - float 88k.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 88200, 2},
  };
  const double amplitude = 0.5;  // -9.03 dB RMS
  const double expectedDb = 20 * std::log10(amplitude / std::sqrt(2.0));
  ExportRequest request;
  request.Folder = Path("out");
  std::filesystem::create_directories(request.Folder);
  std::vector<std::string> originals;
  for (const Case& c : cases) {
    // The extra 17 frames keep the length off a whole second. At 48000 Hz, 240017 frames become
    // 220515.62 at the CD rate, so the copy's length has to be rounded.
    const std::int64_t frames = 5 * c.rate + 17;
    disctest::WriteSound(Path(c.name), c.format, c.rate, c.channels,
                         disctest::Sine(c.rate, frames, c.channels, 1000, amplitude));
    request.Paths.push_back(Path(c.name));
    // The bytes are kept from before the export, to show afterwards that the sources were left
    // alone.
    originals.push_back(Load(c.name));
  }
  const ExportReport report = ExportDisc(request);
  ASSERT_TRUE(report.Ok) << report.Error;
  ASSERT_EQ(report.Copies.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(c.name), originals[i]);  // never touched
    const std::optional<SourceFormat> copy = ProbeSource(report.Copies[i]);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->CdAudio);
    const double exact = static_cast<double>(5 * c.rate + 17) * 44100.0 / c.rate;
    // One frame either way allows for rounding the length up or down.
    EXPECT_LE(std::fabs(static_cast<double>(copy->Frames) - exact), 1.0);
    const auto samples = disctest::ReadShorts(report.Copies[i]);
    // Both channels are measured, so a mono source must have reached the right one as well.
    for (int channel = 0; channel < 2; ++channel) {
      const Measured m = Measure(samples, channel);
      EXPECT_NEAR(m.Hz, 1000, 1.0);
      EXPECT_NEAR(m.Db, expectedDb, 0.1);
      // Two 8-bit steps; a 16-bit step is 0.00003.
      EXPECT_LT(m.Off, (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_U8 ? 0.016 : 0.0002);
    }
  }
  // The number is the title's place on the disc. The leading 96k is part of the name and stays,
  // while the 5 and its dash in the other title give way to 05.
  EXPECT_THAT(Load("out/disc.toc"), HasSubstr("FILE \"cd/03 96k 24 ext.wav\" 0 "));
  EXPECT_THAT(Load("out/disc.toc"), HasSubstr("FILE \"cd/05 float 88k.wav\" 0 "));  // one number
  // cdrdao reads every file the sheet names, so wrong paths or lengths would end in a non-zero
  // exit code.
  const disctest::Ran test = disctest::RunTool({"cdrdao", "read-test", "disc.toc"}, Path("out"));
  EXPECT_EQ(test.Status, 0) << test.Out;
}

// No rounding needed, none done: only the header, the channels or the
// 8-bit steps change.
TEST_F(CdCopyTest, CopiesAtCdRateAreExact) {
  const std::vector<double> sine = disctest::Sine(44100, 5 * 44100, 2, 440, 0.7);
  disctest::WriteSound(Path("ext.wav"), SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 44100, 2, sine);
  std::vector<double> mono(sine.size() / 2);
  // Takes the left channel; both are alike, so either would do.
  for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = sine[2 * i];
  disctest::WriteSound(Path("mono8.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 44100, 1, mono);
  ExportRequest request;
  request.Folder = Path("out");
  std::filesystem::create_directories(request.Folder);
  request.Paths = {Path("ext.wav"), Path("mono8.wav")};
  const ExportReport report = ExportDisc(request);
  ASSERT_TRUE(report.Ok) << report.Error;
  ASSERT_EQ(report.Copies.size(), 2u);
  // Both titles needed a copy, so the list of files on the disc is the list of copies.
  EXPECT_EQ(report.Files, report.Copies);
  EXPECT_EQ(disctest::ReadShorts(report.Copies[0]), disctest::ReadShorts(Path("ext.wav")));
  // The expected values come from the same library reading the 8-bit source as 16-bit, so its
  // scaling is the same on both sides and only the doubling is tested.
  const auto source = disctest::ReadShorts(Path("mono8.wav"));
  std::vector<std::int16_t> doubled;
  for (const std::int16_t s : source) doubled.insert(doubled.end(), {s, s});
  EXPECT_EQ(disctest::ReadShorts(report.Copies[1]), doubled);
  // Bytes 20 and 21 of the header hold the format tag, low byte first; 1 means PCM. The length 2
  // is given because the second byte is zero and would end a C string.
  EXPECT_EQ(Load("out/cd/01 ext.wav").substr(20, 2), std::string("\x01\x00", 2));  // plain PCM
}

// A float file can hold values beyond full scale, here peaks of 1.5, which 16 bits cannot.
TEST_F(CdCopyTest, ClippedFloatIsHeldAndNoted) {
  disctest::WriteSound(Path("loud.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2,
                       disctest::Sine(44100, 5 * 44100, 2, 100, 1.5));
  ExportRequest request;
  request.Folder = Path("out");
  std::filesystem::create_directories(request.Folder);
  request.Paths = {Path("loud.wav")};
  const ExportReport report = ExportDisc(request);
  ASSERT_TRUE(report.Ok) << report.Error;
  // One note covers the title, however many samples were over.
  ASSERT_EQ(report.Notes.size(), 1u);
  EXPECT_THAT(report.Notes[0], HasSubstr("Titel „" + Path("loud.wav") + "“: "));
  EXPECT_THAT(report.Notes[0], HasSubstr("Abtastwerte über Vollaussteuerung"));
  const auto samples = disctest::ReadShorts(report.Copies[0]);
  // Both limits must be reached exactly. Values that wrapped around instead of being held would
  // change sign at the peaks.
  EXPECT_EQ(*std::max_element(samples.begin(), samples.end()), 32767);
  EXPECT_EQ(*std::min_element(samples.begin(), samples.end()), -32768);
}

}  // namespace
}  // namespace disc

/*
 * Measures generated WAV titles and compares loudness, range, peaks, clipped runs and refusals
 * with values known from the signal. MeasureTitle starts from a path and MeasureWave from a stream
 * it is given. The AfterBlock hook runs on the measuring thread between blocks, which lets the
 * tests damage the file, cancel or throw at an exact frame without relying on timing. Results that
 * are not Measured are expected to say why in their state or reason, and those checked for a
 * history must have none.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "levels/LevelFixtures.h"
#include "levels/Levels.h"
#include "platform/Stream.h"

using namespace levels;
using namespace levelstest;

namespace {

class MeasureTest : public LevelsTest {};

// A sine's mean power is 3 dB below its peak, and two equal channels add 3 dB again, so a stereo
// sine at 1 kHz reads the same in LUFS as its peak in dBFS. A steady level has no range. The
// samples hit 441 different phases of the tone, one of them almost on a crest, so the sample peak
// can be held to 0.01 dB.
TEST_F(MeasureTest, AStereoSineAtMinus23DbfsReadsMinus23Lufs) {
  const TFormat cd;
  const std::string path = WriteTitle("sine.wav", cd, 10, Sine(1000, -23, cd.Rate));
  const TTitleLevels levels = MeasureTitle(path);
  ASSERT_EQ(levels.State, TLevelsState::Measured) << levels.Reason;
  EXPECT_NEAR(levels.IntegratedLufs, -23.0, 0.1);
  EXPECT_NEAR(levels.RangeLu, 0.0, 0.1);
  EXPECT_NEAR(levels.SamplePeakDbfs, -23.0, 0.01);
  EXPECT_NEAR(levels.TruePeakDbtp, -23.0, 0.05);
  EXPECT_EQ(levels.ClippedRuns, 0);
  EXPECT_EQ(levels.Frames, 441000);
  EXPECT_FALSE(levels.History.Empty());
}

// Samples at +-1 of a sine at a quarter of the rate, phased 45 degrees, lie
// between its crests, which reach sqrt(2): +3 dB.
TEST_F(MeasureTest, ATruePeakBetweenFullScaleSamplesReadsAboutPlus3Dbtp) {
  const TFormat cd;
  // Rounded to 16 bits, the samples repeat as 32767, 32767, -32768, -32768. The clamp in Samples
  // therefore takes nothing noticeable off the wave although its amplitude is above 1, and the
  // sample peak stays at 0 dBFS while the true peak lies above it.
  const std::string path = WriteTitle(
      "quarter.wav", cd, 2,
      Sine(cd.Rate / 4.0, 20 * std::log10(std::sqrt(2.0)), cd.Rate, std::numbers::pi / 4));
  const TTitleLevels levels = MeasureTitle(path);
  ASSERT_EQ(levels.State, TLevelsState::Measured) << levels.Reason;
  EXPECT_NEAR(levels.SamplePeakDbfs, 0.0, 0.01);
  EXPECT_NEAR(levels.TruePeakDbtp, 3.0, 0.2);
  EXPECT_EQ(levels.ClippedRuns, 0);  // runs of two at each rail
}

// Every format the player plays is read as it plays it: 8-bit samples are
// unsigned, one channel counts once.
TEST_F(MeasureTest, EveryPlayableFormatReadsTheSameSine) {
  struct Case {
    TFormat format;
    double lufs;
  };
  // The mono titles read 3 LU lower at the same peak because the second channel's power is
  // missing.
  for (const Case& c :
       {Case{{2, 44100, 16}, -12.0}, Case{{2, 48000, 16}, -12.0}, Case{{1, 22050, 16}, -15.0},
        Case{{2, 44100, 8}, -12.0}, Case{{1, 22050, 8}, -15.0}}) {
    SCOPED_TRACE(testing::Message() << c.format.Channels << " ch, " << c.format.Rate << " Hz, "
                                    << c.format.Bits << " bit");
    const std::string path = WriteTitle("format.wav", c.format, 4, Sine(1000, -12, c.format.Rate));
    const TTitleLevels levels = MeasureTitle(path);
    ASSERT_EQ(levels.State, TLevelsState::Measured) << levels.Reason;
    EXPECT_NEAR(levels.IntegratedLufs, c.lufs, 0.1);
    // Rounding to 8 bits moves the peak: -12 dBFS is 32.15 steps of 128, which becomes 32, or
    // -12.04 dBFS. The tolerance leaves room for that.
    EXPECT_NEAR(levels.SamplePeakDbfs, -12.0, 0.15);
    // Frames counts one per instant whatever the number of channels, so mono and stereo titles of
    // equal length and rate agree.
    EXPECT_EQ(levels.Frames, 4 * static_cast<std::int64_t>(c.format.Rate));
  }
}

// Quiet titles of 256 frames, measured in blocks of 64 frames, with stretches
// of samples set to given values.
TEST_F(MeasureTest, ClippedRunsAreCountedExactly) {
  struct Stretch {
    int channel;
    int frame;
    int length;
    int value;
  };
  struct Case {
    const char* name;
    std::uint16_t bits;
    std::vector<Stretch> stretches;
    std::int64_t runs;
  };
  // A run needs at least three consecutive samples of one channel at the same rail, and however
  // long it gets it counts once. Only the outermost values are rails: 32767 and -32768, or 255 and
  // 0. The boundary cases start at frames 62 and 63, so the run is still too short when the first
  // block ends at frame 64 and counts only if its length is carried into the next block.
  const std::vector<Case> cases = {
      {"two at the top", 16, {{0, 10, 2, 32767}}, 0},
      {"three at the top", 16, {{0, 10, 3, 32767}}, 1},
      {"five at the bottom, right", 16, {{1, 10, 5, -32768}}, 1},
      {"six are one run", 16, {{0, 10, 6, 32767}}, 1},
      {"three across a block boundary", 16, {{1, 62, 3, 32767}}, 1},
      {"two, then two at the other rail", 16, {{0, 10, 2, 32767}, {0, 12, 2, -32768}}, 0},
      {"both channels two frames: not one run of four",
       16,
       {{0, 10, 2, 32767}, {1, 10, 2, 32767}},
       0},
      {"near full scale is no clip", 16, {{0, 10, 5, 32766}, {1, 10, 5, -32767}}, 0},
      {"runs of 2, 3 and 5 at both rails in either channel",
       16,
       {{0, 10, 2, 32767},
        {0, 20, 3, -32768},
        {1, 30, 5, 32767},
        {1, 40, 3, -32768},
        {0, 100, 5, 32767},
        {1, 120, 2, -32768}},
       4},
      {"8 bit: 255 and 0", 8, {{0, 10, 3, 255}, {1, 20, 5, 0}, {0, 30, 2, 0}}, 2},
      {"8 bit: 254 and 1 are no clip", 8, {{0, 10, 5, 254}, {1, 20, 5, 1}}, 0},
      {"8 bit across a block boundary", 8, {{0, 63, 3, 0}}, 1},
  };
  TMeasureOptions options;
  options.BlockFrames = 64;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TFormat format{2, 44100, c.bits};
    // Silence is 128 in unsigned 8-bit samples and 0 in signed 16-bit ones. A background of 0 in
    // the 8-bit cases would itself be one long clipped run in each channel.
    std::vector<int> samples(256 * 2, c.bits == 8 ? 128 : 0);
    // Samples are interleaved, so a stretch steps by two: channel 1 from frame 62 for three frames
    // sets indexes 125, 127 and 129.
    for (const Stretch& s : c.stretches)
      for (int i = 0; i < s.length; ++i)
        samples[static_cast<std::size_t>((s.frame + i) * 2 + s.channel)] = s.value;
    const TTitleLevels levels = MeasureTitle(Write("clip.wav", WavBytes(format, samples)), options);
    // 256 frames last under 6 ms, far less than one loudness block, and the title must still count
    // as measured.
    ASSERT_EQ(levels.State, TLevelsState::Measured) << levels.Reason;
    EXPECT_EQ(levels.ClippedRuns, c.runs);
  }
}

TEST_F(MeasureTest, ASilentTitleReadsAsSilence) {
  const TFormat cd;
  // Zero seconds leaves a header with no data at all, which is valid and reads just like three
  // seconds of zeros.
  for (double seconds : {3.0, 0.0}) {
    SCOPED_TRACE(seconds);
    const std::string path =
        WriteTitle("silent.wav", cd, seconds, [](std::int64_t, int) { return 0.0; });
    const TTitleLevels levels = MeasureTitle(path);
    ASSERT_EQ(levels.State, TLevelsState::Measured) << levels.Reason;
    EXPECT_EQ(levels.IntegratedLufs, kMinusInfinity);
    EXPECT_EQ(levels.SamplePeakDbfs, kMinusInfinity);
    EXPECT_EQ(levels.TruePeakDbtp, kMinusInfinity);
    EXPECT_EQ(levels.RangeLu, 0.0);
    EXPECT_EQ(levels.ClippedRuns, 0);
  }
}

TEST_F(MeasureTest, WhatThePlayerRefusesIsUnmeasurableWithItsReason) {
  // The tone is 4410 frames of 4 bytes behind 44 bytes of header, 17684 bytes in all, so the cut
  // file has 8842.
  const std::string tone = WavBytes(TFormat{}, Samples(TFormat{}, 0.1, Sine(1000, -6, 44100)));
  // Cut in half: the form size still claims the whole file.
  const std::string cut = tone.substr(0, tone.size() / 2);
  // Form size true to the cut file, the data size still beyond it.
  std::string pastEnd = cut;
  // The form size at offset 4 leaves out the first 8 bytes of the file, so it becomes 8834. The
  // data size still says 17640 with only 8798 bytes behind the header, so this case gets past the
  // form size check and fails on the data.
  std::string form;
  Put32(form, static_cast<std::uint32_t>(pastEnd.size() - 8));
  pastEnd.replace(4, 4, form);
  std::filesystem::create_directory(dir_ + "/folder.wav");
  // 3 GB of data, more than the reader can describe; sparse, so it costs no disk.
  const std::uint32_t hugeData = 0xC0000000;
  const std::string huge = Write("huge.wav", WavHeader(TFormat{}, hugeData));
  // Makes the file as long as its header claims, so the refusal comes from the size itself and not
  // from data running past the end.
  EXPECT_EQ(::truncate(huge.c_str(), 44 + static_cast<off_t>(hugeData)), 0);
  struct Case {
    const char* name;
    std::string path;
    std::string reason;  // the start of it
  };
  // The 24-bit, 3-channel and zero-rate files each hold exactly one whole frame, 6 or 4 bytes, so
  // it is the format that gets them refused. A rate of zero counts as an invalid file, not as an
  // unplayable format.
  const std::vector<Case> cases = {
      {"not a RIFF file", Write("text.wav", "hello, world, this is no wave file at all"),
       "Pegel nicht messbar: Keine gültige WAV-Datei"},
      {"form size wrong", Write("cut.wav", cut), "Pegel nicht messbar: Keine gültige WAV-Datei"},
      {"data past the end", Write("pastend.wav", pastEnd),
       "Pegel nicht messbar: Keine gültige WAV-Datei"},
      {"24 bit", Write("24.wav", WavHeader({2, 44100, 24}, 6) + std::string(6, '\0')),
       "Pegel nicht messbar: Format kann nicht abgespielt werden"},
      {"3 channels", Write("3ch.wav", WavHeader({3, 44100, 16}, 6) + std::string(6, '\0')),
       "Pegel nicht messbar: Format kann nicht abgespielt werden"},
      {"no rate", Write("rate0.wav", WavHeader({2, 0, 16}, 4) + std::string(4, '\0')),
       "Pegel nicht messbar: Keine gültige WAV-Datei"},
      {"missing", dir_ + "/missing.wav",
       "Pegel nicht messbar: Datei " + dir_ + "/missing.wav kann nicht geöffnet werden: "},
      {"data beyond 2 GiB", huge, "Pegel nicht messbar: Keine gültige WAV-Datei"},
      {"a folder", dir_ + "/folder.wav",
       "Pegel nicht messbar: Datei " + dir_ + "/folder.wav kann nicht geöffnet werden: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TTitleLevels levels = MeasureTitle(c.path);
    EXPECT_EQ(levels.State, TLevelsState::Unmeasurable);
    // Only the start is compared, since the messages for files that cannot be opened go on with
    // further text after the colon.
    EXPECT_EQ(levels.Reason.substr(0, c.reason.size()), c.reason) << levels.Reason;
    EXPECT_TRUE(levels.History.Empty());
  }
}

// The file is changed on the measuring thread after the third of 20 blocks.
TEST_F(MeasureTest, AFileChangedWhileMeasuredIsUnmeasurable) {
  const TFormat cd;
  const std::string bytes = WavBytes(cd, Samples(cd, 2, Sine(1000, -6, cd.Rate)));
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> damage;
    std::string reason;
  };
  // By the third block 52964 bytes have been passed, so cutting to 20000 leaves nothing more to
  // read. A removed file stays readable through an open handle, and the replacement holds the same
  // bytes, so reading alone would notice neither. The grown file keeps its audio intact and must
  // be refused all the same.
  const std::vector<Case> cases = {
      {"shortened", [&](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 20000), 0); },
       "Pegel nicht messbar: Datei wurde während der Messung gekürzt"},
      {"removed", [&](const std::string& path) { std::filesystem::remove(path); },
       "Pegel nicht messbar: Datei wurde während der Messung entfernt"},
      {"replaced",
       [&](const std::string& path) { std::filesystem::rename(Write("other.wav", bytes), path); },
       "Pegel nicht messbar: Datei wurde während der Messung geändert"},
      {"grown", [&](const std::string& path) { std::ofstream(path, std::ios::app) << "more"; },
       "Pegel nicht messbar: Datei wurde während der Messung geändert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written afresh for each case, because the one before left the title damaged or gone.
    const std::string path = Write("title.wav", bytes);
    int blocks = 0;
    TMeasureOptions options;
    options.BlockFrames = 4410;
    options.AfterBlock = [&](std::int64_t, std::int64_t) {
      if (++blocks == 3) c.damage(path);
    };
    const TTitleLevels levels = MeasureTitle(path, options);
    EXPECT_EQ(levels.State, TLevelsState::Unmeasurable);
    EXPECT_EQ(levels.Reason, c.reason);
  }
}

TEST_F(MeasureTest, ACancelledMeasurementStopsWithinABlock) {
  const TFormat cd;
  const std::string path = WriteTitle("title.wav", cd, 2, Sine(1000, -6, cd.Rate));
  std::atomic<bool> cancel{false};
  int blocks = 0;
  TMeasureOptions options;
  options.Cancel = &cancel;
  options.BlockFrames = 4410;
  // Blocks is raised only after the check, so the first call expects 4410 frames done. The flag
  // set in the third call must be seen before a fourth block is read, and Frames then tells how
  // far the measurement got, 13230 of 88200.
  options.AfterBlock = [&](std::int64_t done, std::int64_t total) {
    EXPECT_EQ(total, 88200);
    EXPECT_EQ(done, (blocks + 1) * 4410);
    if (++blocks == 3) cancel = true;
  };
  const TTitleLevels levels = MeasureTitle(path, options);
  EXPECT_EQ(levels.State, TLevelsState::Cancelled);
  EXPECT_EQ(blocks, 3);
  EXPECT_EQ(levels.Frames, 3 * 4410);
  EXPECT_TRUE(levels.History.Empty());
}

// Stands for a file of 3 GB whose data ends just below 2 GiB: a header, then
// zeros. Records the largest read asked of it.
class HugeStream final : public platform::TStream {
 public:
  static constexpr std::int64_t kSize = 3LL << 30;
  static constexpr std::uint32_t kDataBytes = 0x7FFFFF00;
  // Swaps the four bytes of the form size for one that matches the 3 GiB stream, since the header
  // was built for the smaller data size. 3 GiB less 8 still fits in 32 unsigned bits.
  HugeStream() {
    header_ = WavHeader(TFormat{}, kDataBytes);
    header_.replace(4, 4, "");
    std::string form;
    Put32(form, static_cast<std::uint32_t>(kSize - 8));
    header_.insert(4, form);
  }
  // Serves any position without holding the data: the piece is zeroed first, then whatever part of
  // it overlaps the header is copied over. Past the end or for a negative count it returns 0;
  // raising the upper bound to at least 0 keeps the clamp's limits in order.
  std::int32_t Read(void* buffer, std::int32_t count) override {
    largestRead_ = std::max(largestRead_, count);
    const std::int64_t n = std::clamp<std::int64_t>(kSize - position_, 0, std::max(count, 0));
    auto* out = static_cast<char*>(buffer);
    std::memset(out, 0, static_cast<std::size_t>(n));
    for (std::int64_t i = 0; i < n && position_ + i < static_cast<std::int64_t>(header_.size());
         ++i)
      out[i] = header_[static_cast<std::size_t>(position_ + i)];
    position_ += n;
    return static_cast<std::int32_t>(n);
  }
  // A target before the start leaves the position as it was, and one past the end is accepted,
  // after which Read returns 0.
  std::int64_t Seek(std::int64_t offset, platform::SeekOrigin origin) override {
    const std::int64_t base = origin == platform::SeekOrigin::Beginning ? 0
                              : origin == platform::SeekOrigin::Current ? position_
                                                                        : kSize;
    if (base + offset >= 0) position_ = base + offset;
    return position_;
  }
  std::int64_t Position() const override { return position_; }
  std::int64_t Size() const override { return kSize; }
  // Static because the test gives the stream away to MeasureWave and needs the figure after that
  // call has returned.
  static std::int32_t largestRead_;

 private:
  std::string header_;
  std::int64_t position_ = 0;
};
std::int32_t HugeStream::largestRead_ = 0;

TEST(MeasureWave, AThreeGigabyteTitleStreamsInBlocks) {
  std::atomic<bool> cancel{false};
  std::int64_t total = 0;
  TMeasureOptions options;
  options.Cancel = &cancel;
  // Stopping after five blocks keeps the test short, while the total already shows that the full
  // length was worked out from the data size: 536870848 frames of 4 bytes.
  options.AfterBlock = [&](std::int64_t done, std::int64_t all) {
    total = all;
    if (done >= 5 * options.BlockFrames) cancel = true;
  };
  // The record is shared by all streams of this class, so it has to be cleared before a new one is
  // measured.
  HugeStream::largestRead_ = 0;
  const TTitleLevels levels = MeasureWave(std::make_unique<HugeStream>(), options);
  EXPECT_EQ(levels.State, TLevelsState::Cancelled);
  EXPECT_EQ(levels.Frames, 5 * options.BlockFrames);
  EXPECT_EQ(total, HugeStream::kDataBytes / 4);
  // No read may ask for more than one block, so memory use does not follow the size of the title.
  EXPECT_LE(HugeStream::largestRead_, options.BlockFrames * 4);
}

// The exception must not reach the caller, who gets an ordinary unmeasurable result. Its own
// message, "hook", does not show up in the reason.
TEST(MeasureWave, ARaiseFromTheHookLeavesTheTitleUnmeasurable) {
  const std::string bytes = WavBytes(TFormat{}, Samples(TFormat{}, 0.5, Sine(1000, -6, 44100)));
  TMeasureOptions options;
  options.AfterBlock = [](std::int64_t, std::int64_t) { throw std::runtime_error("hook"); };
  const TTitleLevels levels =
      MeasureWave(std::make_unique<platform::TMemoryStream>(
                      std::vector<std::uint8_t>(bytes.begin(), bytes.end())),
                  options);
  EXPECT_EQ(levels.State, TLevelsState::Unmeasurable);
  EXPECT_EQ(levels.Reason, "Pegel nicht messbar: Datei kann nicht gelesen werden");
}

// Titles are measured side by side on the window's pool; each result is the
// one a lone measurement gives.
TEST_F(MeasureTest, TitlesMeasuredSideBySideReadAsAlone) {
  const TFormat cd;
  const std::vector<std::string> paths = {
      WriteTitle("a.wav", cd, 3, Sine(1000, -20, cd.Rate)),
      WriteTitle("b.wav", {1, 22050, 8}, 3, Sine(440, -9, 22050)),
      WriteTitle("c.wav", {2, 48000, 16}, 3, Sine(3000, -14, 48000)),
  };
  std::vector<TTitleLevels> alone;
  for (const auto& p : paths) alone.push_back(MeasureTitle(p));
  // Twice as many results as paths, so each file is also read by two threads at once. The vector
  // has its full size before the threads start: each writes only its own element, and nothing is
  // moved under them.
  std::vector<TTitleLevels> together(paths.size() * 2);
  {
    // Leaving this block joins the threads, so the results are complete before they are compared.
    // The index is captured by value because the loop goes on changing it.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < together.size(); ++i)
      threads.emplace_back([&, i] { together[i] = MeasureTitle(paths[i % paths.size()]); });
  }
  // Compared for exact equality: the same file must give the same bits whatever runs beside it, so
  // state shared between measurements would show up here.
  for (std::size_t i = 0; i < together.size(); ++i) {
    const TTitleLevels& a = alone[i % paths.size()];
    ASSERT_EQ(together[i].State, TLevelsState::Measured);
    EXPECT_EQ(together[i].IntegratedLufs, a.IntegratedLufs);
    EXPECT_EQ(together[i].TruePeakDbtp, a.TruePeakDbtp);
    EXPECT_EQ(together[i].RangeLu, a.RangeLu);
  }
}

}  // namespace

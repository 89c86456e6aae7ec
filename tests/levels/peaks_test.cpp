// The waveform's peaks: the same whatever the block size the file is read
// in, of a range exactly the peaks of those samples, 8-bit titles widened
// as played, columns reduced from the buckets, and unreadable titles.
#include "levels/Peaks.h"

#include <gtest/gtest.h>

#include <atomic>

#include "LevelFixtures.h"

namespace levelstest {
namespace {

using levels::kPeakFrames;
using levels::TPeak;

// The peaks of interleaved samples, one bucket at a time, straight.
std::vector<TPeak> PeaksOfSamples(const std::vector<int>& samples, int channels,
                                  std::size_t firstFrame, std::size_t frames) {
  std::vector<TPeak> peaks;
  for (std::size_t b = 0; b < frames; b += kPeakFrames) {
    TPeak peak{32767, -32768};
    const std::size_t end = std::min<std::size_t>(frames, b + kPeakFrames);
    for (std::size_t f = b; f < end; ++f) {
      for (int c = 0; c < channels; ++c) {
        const int s = samples[(firstFrame + f) * channels + c];
        peak.Low = static_cast<std::int16_t>(std::min<int>(peak.Low, s));
        peak.High = static_cast<std::int16_t>(std::max<int>(peak.High, s));
      }
    }
    peaks.push_back(peak);
  }
  return peaks;
}

class PeaksTest : public LevelsTest {
 protected:
  // A tone that swells, with noise: every bucket differs.
  static Signal Varied() {
    return [](std::int64_t i, int c) {
      return (0.2 + 0.7 * static_cast<double>(i % 9000) / 9000) *
                 std::sin(0.01 * static_cast<double>(i) * (c + 1)) +
             0.05 * std::sin(static_cast<double>(i * i % 7919));
    };
  }
};

TEST_F(PeaksTest, AreTheSamplesPeaksWhateverTheBlockSizeAndRange) {
  const TFormat format;
  const std::vector<int> samples = Samples(format, 1.0, Varied());  // 44,100 frames
  const std::string path = Write("t.wav", WavBytes(format, samples));
  const std::size_t frames = samples.size() / 2;
  struct Range {
    std::int64_t first, frames;
    std::size_t expectFirst, expectFrames;
  };
  const Range ranges[] = {{0, -1, 0, frames},
                          {1000, 30000, 1000, 30000},
                          {44000, 5000, 44000, 100},  // cut to the file
                          {50000, 10, 0, 0}};
  for (const Range& range : ranges) {
    for (const std::int32_t block : {1, 255, 256, 16384}) {
      levels::TMeasureOptions options;
      options.BlockFrames = block;
      const levels::TTitlePeaks result =
          levels::MeasurePeaks(path, range.first, range.frames, options);
      ASSERT_EQ(result.State, levels::TLevelsState::Measured) << result.Reason;
      EXPECT_EQ(result.Peaks.Frames, static_cast<std::int64_t>(range.expectFrames));
      EXPECT_EQ(result.Peaks.Buckets,
                PeaksOfSamples(samples, 2, range.expectFirst, range.expectFrames))
          << range.first << " block " << block;
      EXPECT_EQ(result.Peaks.Power.size(), result.Peaks.Buckets.size());
    }
  }
}

TEST_F(PeaksTest, WidensEightBitMonoAndMeasuresPower) {
  const TFormat format{1, 8000, 8};
  // Full scale square: 0 and 255 alternating, as the device widens them.
  std::vector<int> samples;
  for (int i = 0; i < 600; ++i) samples.push_back(i % 2 ? 255 : 0);
  const levels::TTitlePeaks result =
      levels::MeasurePeaks(Write("e.wav", WavBytes(format, samples)));
  ASSERT_EQ(result.State, levels::TLevelsState::Measured);
  EXPECT_EQ(result.Peaks.Rate, 8000u);
  ASSERT_EQ(result.Peaks.Buckets.size(), 3u);
  EXPECT_EQ(result.Peaks.Buckets[0], (TPeak{-32768, 127 * 256}));
  EXPECT_NEAR(result.Peaks.Power[2], (1.0 + 0.9922 * 0.9922) / 2, 1e-3);  // the last, partial
}

TEST(PeaksColumnsTest, ReducesTheBucketsEachColumnTouches) {
  levels::TPeaksBuilder builder(1, 44100);
  std::vector<std::int16_t> samples(kPeakFrames * 8);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto bucket = static_cast<std::int16_t>(i / kPeakFrames);
    samples[i] = static_cast<std::int16_t>(i % 2 ? 100 * bucket : -10 * bucket);
  }
  builder.Add(samples.data(), samples.size());
  const levels::TPeaks peaks = builder.Finish();
  ASSERT_EQ(peaks.Buckets.size(), 8u);
  // Two columns of four buckets each.
  EXPECT_EQ(peaks.Columns(0, 8 * kPeakFrames, 2), (std::vector<TPeak>{{-30, 300}, {-70, 700}}));
  // Columns narrower than a bucket show it; past the title is silence.
  EXPECT_EQ(peaks.Columns(7 * kPeakFrames, 2 * kPeakFrames, 4),
            (std::vector<TPeak>{{-70, 700}, {-70, 700}, {0, 0}, {0, 0}}));
  // A column from the middle of one bucket into the next takes both.
  EXPECT_EQ(peaks.Columns(kPeakFrames + 10, kPeakFrames, 1), (std::vector<TPeak>{{-20, 200}}));
  EXPECT_TRUE(peaks.Columns(0, 0, 5).empty());
  EXPECT_TRUE(peaks.Columns(0, 100, 0).empty());
}

TEST_F(PeaksTest, SaysWhyATitleHasNoneAndStopsWhenCancelled) {
  EXPECT_EQ(levels::MeasurePeaks(Write("x.wav", "RIFF nonsense")).Reason,
            "Wellenform nicht lesbar: Keine gültige WAV-Datei");
  const levels::TTitlePeaks missing = levels::MeasurePeaks(dir_ + "/fehlt.wav");
  EXPECT_EQ(missing.State, levels::TLevelsState::Unmeasurable);
  EXPECT_TRUE(missing.Reason.starts_with("Wellenform nicht lesbar: Datei ")) << missing.Reason;
  const std::string path = WriteTitle("t.wav", TFormat{}, 1.0, Varied());
  std::atomic<bool> cancel{false};
  levels::TMeasureOptions options;
  options.Cancel = &cancel;
  options.BlockFrames = 1000;
  options.AfterBlock = [&](std::int64_t done, std::int64_t total) {
    EXPECT_EQ(total, 44100);
    if (done >= 5000) cancel = true;
  };
  EXPECT_EQ(levels::MeasurePeaks(path, 0, -1, options).State, levels::TLevelsState::Cancelled);
}

}  // namespace
}  // namespace levelstest

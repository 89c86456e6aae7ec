// "Stille suchen" on peaks made in memory: which quiet stretches count, where
// the mark goes in each, exactly N tracks, and the 4 seconds a track needs.
#include "levels/Silence.h"

#include <gtest/gtest.h>

#include <cmath>

namespace levels {
namespace {

constexpr std::uint32_t kRate = 44100;

// A recording of parts: sound at a level (dBFS of its RMS), or digital
// silence for -inf, each for some seconds.
struct Part {
  double seconds;
  double dbfs;
};

TPeaks Recording(const std::vector<Part>& parts) {
  TPeaksBuilder builder(2, kRate);
  std::vector<std::int16_t> block;
  for (const Part& part : parts) {
    const auto frames = static_cast<std::size_t>(std::llround(part.seconds * kRate));
    // A square wave's RMS is its amplitude.
    const double amplitude = std::isinf(part.dbfs) ? 0 : 32768 * std::pow(10.0, part.dbfs / 20);
    block.assign(frames * 2, 0);
    for (std::size_t i = 0; i < block.size(); ++i)
      block[i] = static_cast<std::int16_t>(std::lround((i / 2) % 2 ? amplitude : -amplitude));
    builder.Add(block.data(), frames);
  }
  return builder.Finish();
}

std::int64_t At(double seconds) { return std::llround(seconds * kRate); }
double Seconds(std::int64_t frames) { return static_cast<double>(frames) / kRate; }

constexpr double kQuiet = -std::numeric_limits<double>::infinity();

TEST(SilenceTest, FindsStretchesBelowTheThresholdForTheMinimumTime) {
  const TPeaks peaks =
      Recording({{10, -10}, {3, kQuiet}, {10, -10}, {1, -60}, {10, -10}, {2, -45}, {10, -10}});
  // -60 dBFS counts at -50, -45 does not; one second is too short for 1.5.
  const std::vector<TSilence> found = FindSilences(peaks, -50, 1.5);
  ASSERT_EQ(found.size(), 1u);
  // Whole buckets inside the quiet part.
  EXPECT_NEAR(Seconds(found[0].First), 10, 0.01);
  EXPECT_NEAR(Seconds(found[0].Frames), 3, 0.02);
  EXPECT_EQ(FindSilences(peaks, -50, 0.5).size(), 2u);
  EXPECT_EQ(FindSilences(peaks, -40, 0.5).size(), 3u);
  EXPECT_NEAR(FindSilences(peaks, -50, 0.5)[1].LevelDbfs, -60, 0.1);
}

TEST(SilenceTest, MarksGoHalfASecondBeforeTheSoundNeverBeforeTheMiddle) {
  EXPECT_EQ(MarkInSilence({At(10), At(3)}, kRate), At(12.5));
  EXPECT_EQ(MarkInSilence({At(10), At(0.6)}, kRate), At(10.3));
  const TPeaks peaks = Recording({{10, -10}, {3, kQuiet}, {10, -10}, {2, kQuiet}, {10, -10}});
  const std::vector<std::int64_t> marks = SilenceMarks(peaks, {});
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_NEAR(Seconds(marks[0]), 12.5, 0.01);
  EXPECT_NEAR(Seconds(marks[1]), 24.5, 0.01);
}

TEST(SilenceTest, ExactlyNTracksAtTheLongestThenQuietestSilences) {
  // Silences of 2, 4, 3 and 3 seconds, the last two at different levels.
  const TPeaks peaks = Recording({{10, -10},
                                  {2, kQuiet},
                                  {10, -10},
                                  {4, kQuiet},
                                  {10, -10},
                                  {3, -55},
                                  {10, -10},
                                  {3, -70},
                                  {10, -10}});
  auto marksFor = [&](int tracks) {
    TSilenceOptions options;
    options.Tracks = tracks;
    return SilenceMarks(peaks, options);
  };
  const std::vector<std::int64_t> all = marksFor(0);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(marksFor(2), (std::vector<std::int64_t>{all[1]}));
  EXPECT_EQ(marksFor(3), (std::vector<std::int64_t>{all[1], all[3]}));
  EXPECT_EQ(marksFor(4), (std::vector<std::int64_t>{all[1], all[2], all[3]}));
  EXPECT_EQ(marksFor(9), all);  // as many as there are
  EXPECT_TRUE(marksFor(1).empty());
}

TEST(SilenceTest, NoMarkAtTheEndsOrCloserThanATrackLasts) {
  // Silence at the start splits nothing; of two silences 3 s apart only the
  // longer; none within 4 s of the end.
  const TPeaks peaks = Recording({{5, kQuiet},
                                  {10, -10},
                                  {2, kQuiet},
                                  {1, -10},
                                  {3, kQuiet},
                                  {10, -10},
                                  {2, kQuiet},
                                  {1, -10}});
  const std::vector<std::int64_t> marks = SilenceMarks(peaks, {});
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_NEAR(Seconds(marks[0]), 20.5, 0.01);
}

}  // namespace
}  // namespace levels

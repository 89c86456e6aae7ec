// A stretch of a title as the CD will hold it: the samples of its CD-ready
// copy, wherever the stretch starts, silence past its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "disc/CdSamples.h"
#include "disc/ExportFixture.h"
#include "disc/detail/Export.h"

namespace disc {
namespace {

class CdSamplesTest : public disctest::TempFolderTest {};

TEST_F(CdSamplesTest, AStretchIsTheCopysSamplesFromAnyStart) {
  struct Case {
    const char* name;
    int format, rate, channels;
    int maxDifference;  // the resampler's blocks fall elsewhere: at most a step of rounding
  };
  const Case cases[] = {
      {"cd.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 0},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 2, 0},
      {"48k24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2, 1},
      {"mono8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto frames = static_cast<std::int64_t>(6.3 * c.rate);
    disctest::WriteSound(Path(c.name), c.format, c.rate, c.channels,
                         disctest::Sine(c.rate, frames, c.channels, 440.5, 0.7));
    const SourceFormat format = *ProbeSource(Path(c.name));
    const detail::CopyOutcome copied =
        detail::WriteCdCopy(Path(c.name), format, Path("copy.wav"), "copy.wav", {});
    ASSERT_TRUE(copied.Ok) << copied.Error;
    const std::vector<std::int16_t> copy = disctest::ReadShorts(Path("copy.wav"));
    const std::int64_t length = CdFramesOf(format);
    ASSERT_EQ(static_cast<std::int64_t>(copy.size()), 2 * length);
    // The start, the middle (past the resampler's lead), the end and beyond.
    const std::pair<std::int64_t, std::int64_t> stretches[] = {
        {0, 1000}, {150001, 44100}, {length - 8 * 44100 / 2, 4 * 44100 + 500}};
    for (const auto& [first, count] : stretches) {
      SCOPED_TRACE(first);
      std::vector<std::int16_t> got;
      ASSERT_EQ(ReadCdFrames(Path(c.name), format, first, count, got), "");
      ASSERT_EQ(static_cast<std::int64_t>(got.size()), 2 * count);
      int worst = 0;
      for (std::int64_t i = 0; i < 2 * count; ++i) {
        const std::int64_t at = 2 * first + i;
        const int want = at < 2 * length ? copy[static_cast<std::size_t>(at)] : 0;
        worst = std::max(worst, std::abs(got[static_cast<std::size_t>(i)] - want));
      }
      EXPECT_LE(worst, c.maxDifference);
    }
  }
  std::vector<std::int16_t> got;
  EXPECT_NE(ReadCdFrames(Path("gone.wav"), SourceFormat{44100, 16, 2, false, 10, true, {}, false},
                         0, 10, got),
            "");
}

}  // namespace
}  // namespace disc

// Times typed in the disc window: pauses as sectors, positions as frames,
// each form it takes and what it refuses.
#include <gtest/gtest.h>

#include "app/TimeText.h"

namespace {

TEST(TimeTextTest, PausesAndPositionsInEveryFormTakenAndNoOther) {
  // At 75 sectors a second, 1:30 is 90 * 75 = 6750; {} expects a refusal, which differs from a
  // value of 0.
  const std::pair<const char*, std::optional<std::int64_t>> pauses[] = {
      {"2", 150},      {"1:30", 6750}, {"0:02:00", 150}, {" 2:59:74 ", 13499},
      {"0:00:01", 1},  {"0:60", {}},   {"0:01:75", {}},  {"-1", {}},
      {"1:2:3:4", {}}, {"", {}},       {"1 :02", {}},    {"2s", {}},
  };
  for (const auto& [text, sectors] : pauses)
    EXPECT_EQ(sonelka::SectorsOfText(text), sectors) << text;
  // At 44100 frames a second, 0:15.5 is 683550. A third field counts 588-frame sectors unless a
  // fraction makes it seconds; 0.00002 s is 0.882 frames and rounds to 1.
  const std::pair<const char*, std::optional<std::int64_t>> positions[] = {
      {"0:15.5", 683550}, {"0:15,5", 683550}, {"3:25", 9040500}, {"1:02:03.25", 164195325},
      {"0:00:01", 588},   {"0:00.00001", 0},  {"0:00.00002", 1}, {"0:60", {}},
      {"15", {}},         {"0:15.", {}},      {"1:60:00.0", {}}, {"a:bc", {}},
  };
  for (const auto& [text, frames] : positions)
    EXPECT_EQ(sonelka::FramesOfText(text), frames) << text;
  // Three decimals come back even where fewer were typed, and 15.5 s shows no hours field.
  EXPECT_EQ(sonelka::PositionText(683550), "0:15.500");
  EXPECT_EQ(sonelka::PositionText(164195325), "1:02:03.250");
}

}  // namespace

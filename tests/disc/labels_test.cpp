// Audacity label files: times to the sample exactly as decimals (never
// through binary floating point), the lines Audacity writes besides labels,
// lines refused with the file and the line, and the marks labels give.
#include "disc/Labels.h"

#include <gtest/gtest.h>

#include "disc/TempFolder.h"
#include "platform/Exception.h"

namespace disc {
namespace {

// Only a name for the messages: `ParseLabels` gets its text as an argument, and the refusal test
// below expects this path at the front of each message.
const std::string kLabels = "/m/live/marken.txt";

// The time stands as both start and end, so the check that an end doesn't lie before its start
// can't refuse the line. -1 is no case's expected value, so a missing label also fails the
// comparison with the case named.
std::int64_t StartOf(const std::string& time) {
  const std::vector<Label> labels = ParseLabels(time + "\t" + time + "\tx\n", kLabels);
  EXPECT_EQ(labels.size(), 1u);
  return labels.empty() ? -1 : labels[0].Start;
}

TEST(LabelFileTest, TimesBecomeSamplesRoundedHalfAwayFromZeroExactly) {
  // For example, 184.123456 s * 44100 = 8119844.4096, which rounds down, while 3599.999999 s falls
  // 0.0441 of a sample short of the hour and rounds up to it. The two long decimals lie on either
  // side of 1/88200 s, half a sample, and differ only in their last digit.
  const std::pair<const char*, std::int64_t> cases[] = {
      {"0", 0},
      {"1", 44100},
      {"0.000000", 0},
      {"184.123456", 8119844},
      {"3599.999999", 158760000},
      {"007.50", 330750},
      // 220.5 exactly: a double holds 0.005 * 44100 as 220.49999999999997.
      {"0.005", 221},
      {"0.0049999", 220},
      // A hair below and above half a sample.
      {"0.0000113378684807256235827664399092970521541950113378684", 0},
      {"0.0000113378684807256235827664399092970521541950113378685", 1},
      {"24932236.000000", 1099511607600},  // the longest title's last second
  };
  for (const auto& [time, frames] : cases) EXPECT_EQ(StartOf(time), frames) << time;
}

TEST(LabelFileTest, ReadsWhatAudacityWrites) {
  // The byte order mark is a literal of its own because a hex escape takes in all hex digits that
  // follow: joined to the "0" of the first time, \xBF would become \xBF0, too large for a char.
  const std::string bytes =
      "\xEF\xBB\xBF"
      "0.000000\t0.000000\tIntro\r\n"
      "\r\n"
      "12.5\t20.25\tApplaus mit\tTabulator\r\n"
      "\\\t100.000000\t2000.000000\r\n"  // the frequency range of the label before
      "30.000000\t30.000000\t\n"
      "40\t40\n";
  const std::vector<Label> labels = ParseLabels(bytes, kLabels);
  const std::vector<Label> expected = {{0, 0, "Intro"},
                                       {551250, 893025, "Applaus mit\tTabulator"},
                                       {1323000, 1323000, ""},
                                       {1764000, 1764000, ""}};
  EXPECT_EQ(labels, expected);
}

TEST(LabelFileTest, RefusesBadLinesWithTheFileAndTheLine) {
  // Each message is only the beginning of the expected one. Lines count from 1, and 24932237 is
  // one second past the longest time accepted above.
  const std::pair<const char*, const char*> cases[] = {
      {"1\t2\tok\nnonsense\n", "Zeile 2: keine Marke"},
      {"1,5\t2\tx\n", "Zeile 1: der Anfang „1,5“ ist keine Zeit"},
      {"-1\t2\tx\n", "Zeile 1: der Anfang „-1“"},
      {"1e3\t2\tx\n", "Zeile 1: der Anfang „1e3“"},
      {".5\t2\tx\n", "Zeile 1: der Anfang „.5“"},
      {"5.\t6\tx\n", "Zeile 1: der Anfang „5.“"},
      {"\t2\tx\n", "Zeile 1: der Anfang „“"},
      {"1\t 2\tx\n", "Zeile 1: das Ende „ 2“"},
      {"3\t2\tx\n", "Zeile 1: das Ende liegt vor dem Anfang"},
      {"\\\t100\t200\n", "Zeile 1: ein Frequenzbereich ohne Marke davor"},
      {"12345678901\t12345678901\tx\n", "Zeile 1: der Anfang „12345678901“"},
      {"24932237\t24932237\tx\n", "Zeile 1: der Anfang „24932237“"},
  };
  for (const auto& [bytes, message] : cases) {
    try {
      ParseLabels(bytes, kLabels);
      // Reached only if nothing was thrown; it records the failure and the loop goes on to the
      // remaining cases.
      ADD_FAILURE() << bytes << " was read";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().starts_with("Markendatei " + kLabels + ", " + message))
          << e.Message();
    }
  }
}

TEST(LabelFileTest, MarksAreTheStartsInsideTheTitleEachOnce) {
  const std::vector<Label> labels = {
      {0, 0, "a"}, {300, 300, "b"}, {100, 200, "c"}, {300, 400, "d"}, {1000, 1000, "e"}};
  // 0 is the title's own start and gives no mark, 300 occurs twice but counts once, and the ends
  // 200 and 400 don't count. A title of 1000 samples ends at 999, so a mark at 1000 needs one
  // sample more.
  EXPECT_EQ(LabelMarks(labels, 1000), (std::vector<std::int64_t>{100, 300}));
  EXPECT_EQ(LabelMarks(labels, 1001), (std::vector<std::int64_t>{100, 300, 1000}));
}

class LabelFileReadTest : public disctest::TempFolderTest {};

TEST_F(LabelFileReadTest, ReadsAFileAndNamesOneItCannot) {
  Store("m.txt", "1\t1\teins\n");
  EXPECT_EQ(ReadLabels(Path("m.txt")), (std::vector<Label>{{44100, 44100, "eins"}}));
  try {
    ReadLabels(Path("fehlt.txt"));
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(),
              "Markendatei " + Path("fehlt.txt") + " kann nicht gelesen werden: nicht gefunden");
  }
}

}  // namespace
}  // namespace disc

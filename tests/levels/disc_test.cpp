/*
 * Pins down how measured titles become figures for a whole list, marks on single titles and German
 * text. Titles built by hand let the median, the spread and the limit of each mark be checked
 * without audio, while one fixture measures real sines to compare the list's pooled loudness with
 * a single file. A mark carries its reasons along with the median and the distance from it, so its
 * text can be written from the mark alone.
 */
#include "levels/Disc.h"

#include <gtest/gtest.h>

#include "levels/LevelFixtures.h"
#include "levels/Texts.h"

using namespace levels;
using namespace levelstest;

namespace {

// The default peak of -1 dBTP and zero clipped runs stay inside their limits, so a title given
// only a loudness can be marked for that loudness alone.
TTitleLevels Title(double lufs, double truePeak = -1.0, std::int64_t clipped = 0) {
  return levelstest::MeasuredTitle(lufs, truePeak, clipped);
}

// Keeps the figures of a -30 LUFS title under another state. Against a median of -14 they would
// earn a mark for being quieter, so a result without one shows that the state is looked at and not
// just the numbers.
TTitleLevels InState(TLevelsState state) {
  TTitleLevels title = Title(-30);
  title.State = state;
  return title;
}

// Sorted, the loudnesses are -20, -14.5, -14 and -13.8, so the median is the mean of the middle
// two, -14.25. The title at -20 lies 5.75 LU below it. The text rounds halves away from zero,
// giving 5,8 and -14,3, and says "leiser" instead of printing a minus sign for the distance.
TEST(Marks, OnlyTheTitleFarFromTheMedianIsMarked) {
  const std::vector<TTitleLevels> titles = {Title(-14), Title(-14.5), Title(-20), Title(-13.8)};
  const std::vector<TLevelMark> marks = MarkTitles(titles);
  ASSERT_EQ(marks.size(), 4u);
  EXPECT_EQ(marks[0].Reasons, 0u);
  EXPECT_EQ(marks[1].Reasons, 0u);
  EXPECT_EQ(marks[2].Reasons, unsigned{kMarkQuieter});
  EXPECT_EQ(marks[3].Reasons, 0u);
  EXPECT_DOUBLE_EQ(marks[2].MedianLufs, -14.25);
  EXPECT_DOUBLE_EQ(marks[2].FromMedianLu, -5.75);
  EXPECT_EQ(MarkText(marks[2]), "5,8 LU leiser als der Median der Liste (-14,3 LUFS)");
}

// Each title against a list whose median is -14 LUFS.
TEST(Marks, EachReasonAndItsEdge) {
  // MarkOf takes the median from the figures it is handed, so setting this one field is enough and
  // no list has to be built.
  TDiscLevels disc;
  disc.MedianLufs = -14;
  struct Case {
    const char* name;
    TTitleLevels title;
    unsigned reasons;
  };
  const std::vector<Case> cases = {
      {"3 LU louder is not more than 3", Title(-11), 0},
      {"3 LU quieter is not more than 3", Title(-17), 0},
      {"louder", Title(-10.9), kMarkLouder},
      {"quieter", Title(-17.1), kMarkQuieter},
      {"true peak at -0.1 dBTP", Title(-14, -0.1), 0},
      {"true peak above -0.1 dBTP", Title(-14, -0.05), kMarkTruePeak},
      {"one clipped run", Title(-14, -3, 1), kMarkClipped},
      {"all at once", Title(-8, 1.5, 7), kMarkLouder | kMarkTruePeak | kMarkClipped},
      {"below the gate is silence, not quiet", Title(kMinusInfinity, -60), 0},
      {"unmeasurable", InState(TLevelsState::Unmeasurable), 0},
      {"cancelled", InState(TLevelsState::Cancelled), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MarkOf(c.title, disc).Reasons, c.reasons);
  }
  // Any finite loudness is infinitely far above this median, yet no title may be marked as louder
  // for it.
  disc.MedianLufs = kMinusInfinity;  // nothing louder than the gate in the list
  EXPECT_EQ(MarkOf(Title(-30), disc).Reasons, 0u);
}

// The silent title counts as measured but stays out of the median and the spread, which come from
// -20, -14 and -9 alone. Were it included, the median would be -17 and the spread infinite. A
// cancelled title appears in neither count.
TEST(Disc, MedianAndSpreadOverTheTitlesThatHaveALoudness) {
  const std::vector<TTitleLevels> titles = {Title(-14),
                                            Title(-9),
                                            Title(-20),
                                            Title(kMinusInfinity, -80),
                                            InState(TLevelsState::Unmeasurable),
                                            InState(TLevelsState::Cancelled)};
  const TDiscLevels disc = MeasureDisc(titles);
  EXPECT_EQ(disc.Measured, 4);
  EXPECT_EQ(disc.Unmeasurable, 1);
  EXPECT_DOUBLE_EQ(disc.MedianLufs, -14);
  EXPECT_DOUBLE_EQ(disc.SpreadLu, 11);
  // Figures without histories give no loudness of the whole.
  EXPECT_EQ(disc.IntegratedLufs, kMinusInfinity);
  EXPECT_EQ(MeasureDisc({}).Measured, 0);
  EXPECT_EQ(MeasureDisc(std::vector<TTitleLevels>{Title(-12)}).SpreadLu, 0);
}

class DiscLoudnessTest : public LevelsTest {};

// The disc's loudness gates all titles' blocks together, as one programme:
// the same as the titles played back to back in one file.
TEST_F(DiscLoudnessTest, TheDiscReadsAsItsTitlesBackToBack) {
  // The quiet part lasts twice as long, so the result leans towards it. At -20 LUFS it is still
  // well within 10 LU of the pooled loudness, so the relative gate drops none of its steady
  // blocks. The joined file also has blocks that straddle the seam, which the separate titles
  // lack, hence a tolerance instead of equality.
  const TFormat cd;
  const auto quiet = Samples(cd, 6, Sine(1000, -20, cd.Rate));
  const auto loud = Samples(cd, 3, Sine(1000, -14, cd.Rate));
  auto both = quiet;
  both.insert(both.end(), loud.begin(), loud.end());
  const std::vector<TTitleLevels> titles = {MeasureTitle(Write("q.wav", WavBytes(cd, quiet))),
                                            MeasureTitle(Write("l.wav", WavBytes(cd, loud)))};
  const TTitleLevels whole = MeasureTitle(Write("both.wav", WavBytes(cd, both)));
  const TDiscLevels disc = MeasureDisc(titles);
  EXPECT_EQ(disc.Measured, 2);
  EXPECT_NEAR(disc.IntegratedLufs, whole.IntegratedLufs, 0.1);
  EXPECT_NEAR(disc.IntegratedLufs, -17.0, 0.2);  // 2/3 at -20, 1/3 at -14, in energy
  EXPECT_NEAR(disc.SpreadLu, 6.0, 0.1);
  // A title's kept history reads as its own measurement did.
  EXPECT_EQ(MeasureDisc(std::span(titles).first(1)).IntegratedLufs, titles[0].IntegratedLufs);
}

// Rounding comes before the sign is chosen: -0.04 prints as 0,0 without a minus, while 3.01 gets a
// plus. A title below the gate still shows its peak, and "Stille" appears when the peak is minus
// infinity too. Zero clipped runs are left out, and one takes the singular.
TEST(Texts, TitleFigures) {
  TTitleLevels unmeasurable = InState(TLevelsState::Unmeasurable);
  unmeasurable.Reason = "Pegel nicht messbar: Keine gültige WAV-Datei";
  const std::vector<std::pair<TTitleLevels, std::string>> cases = {
      {Title(-14.24, -0.3, 3), "-14,2 LUFS, Spitze -0,3 dBTP, 3 Übersteuerungen"},
      {Title(-14.25, -0.3, 1), "-14,3 LUFS, Spitze -0,3 dBTP, 1 Übersteuerung"},
      {Title(-9.96, -1.04), "-10,0 LUFS, Spitze -1,0 dBTP"},
      {Title(-7, 3.01), "-7,0 LUFS, Spitze +3,0 dBTP"},
      {Title(-7, -0.04), "-7,0 LUFS, Spitze 0,0 dBTP"},
      {Title(kMinusInfinity, -75), "Unter -70 LUFS, Spitze -75,0 dBTP"},
      {Title(kMinusInfinity, kMinusInfinity), "Stille"},
      {unmeasurable, "Pegel nicht messbar: Keine gültige WAV-Datei"},
      {InState(TLevelsState::Cancelled), "Pegelmessung abgebrochen"},
  };
  for (const auto& [title, text] : cases) EXPECT_EQ(LevelsText(title), text);
}

// Reasons are joined with semicolons in a fixed order: distance, peak, clipping. No reasons give
// an empty text.
TEST(Texts, MarkReasons) {
  TLevelMark mark;
  EXPECT_EQ(MarkText(mark), "");
  mark.MedianLufs = -14.04;
  mark.FromMedianLu = 4.26;
  mark.Reasons = kMarkLouder | kMarkTruePeak | kMarkClipped;
  EXPECT_EQ(MarkText(mark),
            "4,3 LU lauter als der Median der Liste (-14,0 LUFS); Spitze über -0,1 dBTP; "
            "Übersteuert");
}

// The count of measured titles tells "not measured yet" from silence: with the loudness still at
// its default, going from 0 to 3 measured titles changes the text to "Stille". Unmeasurable titles
// add a second line.
TEST(Texts, DiscFigures) {
  TDiscLevels disc;
  EXPECT_EQ(DiscLevelsText(disc), "Lautheit gesamt: noch nicht gemessen");
  disc.Measured = 3;
  EXPECT_EQ(DiscLevelsText(disc), "Lautheit gesamt: Stille");
  disc.IntegratedLufs = -14.56;
  disc.SpreadLu = 6.24;
  disc.Unmeasurable = 2;
  EXPECT_EQ(DiscLevelsText(disc),
            "Lautheit gesamt: -14,6 LUFS, Spanne 6,2 LU\nPegel nicht messbar: 2 Titel");
}

}  // namespace

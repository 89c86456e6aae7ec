#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "levels/LevelFixtures.h"
#include "levels/ListTally.h"
#include "levels/Texts.h"

using namespace levels;

namespace tallytest {
namespace {

TTitleLevels Title(double lufs, double truePeak = -1.0, std::int64_t clipped = 0) {
  return levelstest::MeasuredTitle(lufs, truePeak, clipped);
}

struct Shown {
  unsigned Reasons = 0;
  std::string Why;
  bool operator==(const Shown&) const = default;
};

Shown ShownFor(const TTitleLevels& title, double medianLufs) {
  TDiscLevels disc;
  disc.MedianLufs = medianLufs;
  const TLevelMark mark = MarkOf(title, disc);
  return {mark.Reasons, MarkText(mark)};
}

// Loudnesses as lists bring them.
using Source = std::function<TTitleLevels(std::mt19937&)>;

TTitleLevels Library(std::mt19937& random) {
  // Mostly pop and rock, a few quiet pieces, an odd silence or broken file.
  const int kind = std::uniform_int_distribution<int>(0, 99)(random);
  if (kind < 2) return Title(kMinusInfinity, -80);
  if (kind < 4) {
    TTitleLevels broken;
    broken.Reason = "Pegel nicht messbar: Keine gültige WAV-Datei";
    return broken;
  }
  const double lufs = kind < 15 ? std::uniform_real_distribution<double>(-30, -20)(random)
                                : std::uniform_real_distribution<double>(-16, -7)(random);
  const double peak = std::uniform_real_distribution<double>(-3, 0.5)(random);
  return Title(lufs, peak, kind % 10 == 0 ? 3 : 0);
}

// On the half tenths, where distances and medians round one way or the other.
TTitleLevels Edges(std::mt19937& random) {
  return Title(-14 + 0.05 * std::uniform_int_distribution<int>(-140, 140)(random));
}

// Half far below, half far above: the median jumps with every title.
TTitleLevels TwoCamps(std::mt19937& random) {
  return Title(std::uniform_int_distribution<int>(0, 1)(random) ? -30 : -10);
}

// The window's part: after each batch of changes it renews only what
// TakeRemarks names, and every entry must then show what a renewal of the
// whole list would show. The figures are MeasureDisc's.
TEST(ListTally, RenewingOnlyTheRemarkedTitlesKeepsEveryMarkRight) {
  const std::vector<std::pair<const char*, Source>> sources = {
      {"library", Library}, {"edges", Edges}, {"two camps", TwoCamps}};
  for (const auto& [name, source] : sources) {
    SCOPED_TRACE(name);
    std::mt19937 random(27);
    TListTally tally;
    std::map<TListTally::Id, TTitleLevels> titles;
    std::map<TListTally::Id, Shown> shown;
    TListTally::Id next = 1;
    for (int step = 0; step < 300; ++step) {
      const int batch = std::uniform_int_distribution<int>(1, 4)(random);
      for (int change = 0; change < batch; ++change) {
        const int what = std::uniform_int_distribution<int>(0, 9)(random);
        auto some = titles.begin();
        if (!titles.empty()) {
          std::advance(some,
                       std::uniform_int_distribution<std::size_t>(0, titles.size() - 1)(random));
        }
        if (what < 2 && some != titles.end()) {
          tally.Remove(some->first);
          shown.erase(some->first);
          titles.erase(some);
        } else if (what < 3 && some != titles.end()) {
          some->second = source(random);  // measured anew
          tally.Add(some->first, some->second);
        } else {
          titles[next] = source(random);
          tally.Add(next, titles[next]);
          ++next;
        }
      }
      const double median = tally.MedianLufs();
      for (TListTally::Id id : tally.TakeRemarks()) shown[id] = ShownFor(titles.at(id), median);
      ASSERT_EQ(shown.size(), titles.size());
      for (const auto& [id, title] : titles) {
        ASSERT_EQ(shown[id], ShownFor(title, median))
            << "step " << step << ", title " << id << " at " << title.IntegratedLufs
            << " LUFS, median " << median;
      }
      std::vector<TTitleLevels> all;
      for (const auto& [id, title] : titles) all.push_back(title);
      const TDiscLevels expected = MeasureDisc(all);
      ASSERT_EQ(median, expected.MedianLufs);
      if (step % 50 == 0) {
        const TDiscLevels& disc = tally.Disc();
        EXPECT_EQ(disc.Measured, expected.Measured);
        EXPECT_EQ(disc.Unmeasurable, expected.Unmeasurable);
        EXPECT_EQ(disc.MedianLufs, expected.MedianLufs);
        EXPECT_EQ(disc.SpreadLu, expected.SpreadLu);
      }
    }
  }
}

// The titles looked at for each new measurement, on average over the last
// 500 of a list: what a list of 10,000 costs against one of 1,000.
double LookedPerTitle(int titles, const Source& source) {
  std::mt19937 random(27);
  TListTally tally;
  for (int id = 0; id < titles - 500; ++id) tally.Add(id, source(random));
  tally.TakeRemarks();
  std::size_t looked = 0;
  for (int id = titles - 500; id < titles; ++id) {
    tally.Add(id, source(random));
    tally.TakeRemarks();
    looked += tally.LastLooked();
  }
  return static_cast<double>(looked) / 500;
}

TEST(ListTally, TheWorkForEachMeasurementDoesNotGrowWithTheList) {
  // One title listed 10,000 times: only the new one is looked at.
  const Source same = [](std::mt19937&) { return Title(-14); };
  EXPECT_EQ(LookedPerTitle(10000, same), 1.0);
  const double small = LookedPerTitle(1000, Library);
  const double large = LookedPerTitle(10000, Library);
  std::printf("titles looked at per measurement: %.1f of 1,000, %.1f of 10,000\n", small, large);
  EXPECT_LT(large, 2 * small + 2);
}

}  // namespace
}  // namespace tallytest

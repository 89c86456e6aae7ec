// The checks of a user's choices: codes in the forms a disc carries, and
// the German refusals of what it cannot; a title's range on the disc.
#include "disc/Checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "disc/TitleRange.h"

namespace disc {
namespace {

using ::testing::HasSubstr;

// Each written form goes through IsrcOf, which returns twelve capitals and digits without dashes
// or surrounding spaces, or throws Refused. An empty entry is accepted and stays empty.
TEST(ChecksTest, IsrcsAreTakenInEitherFormAndRefusedInAnyOther) {
  const struct {
    const char* written;
    const char* burnt;  // null: refused
  } cases[] = {
      {"DE-A12-24-00001", "DEA122400001"},
      {"dea122400001", "DEA122400001"},
      {"  US-S1Z-99-00001 ", "USS1Z9900001"},
      {"", ""},
      {"DE-A12-24-0001", nullptr},   // a digit short
      {"D1-A12-24-00001", nullptr},  // the country is letters
      {"DE-A12-2X-00001", nullptr},  // the year is digits
      {"DE-A1-224-00001", nullptr},  // dashes out of place
      {"DEA12-24-00001", nullptr},   // some dashes only
      {"DE-Ä12-24-00001", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    // The pointer is tested, not the text: "" is a valid result, null alone stands for a refusal.
    if (c.burnt) {
      EXPECT_EQ(IsrcOf(c.written), c.burnt);
    } else {
      try {
        IsrcOf(c.written);
        // Reached only when nothing was thrown; the failure is non-fatal, so the remaining cases
        // still run.
        ADD_FAILURE() << "taken";
      } catch (const Refused& refused) {
        EXPECT_THAT(refused.what(), HasSubstr("ist kein ISRC: er hat die Form CC-XXX-YY-NNNNN"));
      }
    }
  }
  EXPECT_EQ(IsrcText("DEA122400001"), "DE-A12-24-00001");
}

TEST(ChecksTest, CatalogueNumbersNeedThirteenDigitsAndTheirCheckDigit) {
  // The first twelve digits, weighted 1, 3, 1, 3 and so on, add up to 89; the check digit 1 brings
  // that to a multiple of ten.
  EXPECT_EQ(CatalogueOf("4006381333931"), "4006381333931");
  EXPECT_EQ(CatalogueOf(" 4 006381 333931 "), "4006381333931");
  EXPECT_EQ(CatalogueOf("0000000000000"), "0000000000000");
  EXPECT_EQ(CatalogueOf(""), "");
  const struct {
    const char* written;
    const char* message;
  } refused[] = {
      {"4006381333932",
       "Die Katalognummer 4006381333932 hat eine falsche Prüfziffer: die letzte Ziffer (2) "
       "müsste 1 sein"},
      {"400638133393", "„400638133393“ ist keine Katalognummer: sie hat 13 Ziffern (EAN-13)"},
      {"40063813339310", "ist keine Katalognummer"},
      {"400638133393x", "ist keine Katalognummer"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.written);
    try {
      CatalogueOf(c.written);
      ADD_FAILURE() << "taken";
    } catch (const Refused& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
  }
}

TEST(ChecksTest, ATitlesPausePregapsAndIndexPointsAreChecked) {
  DiscTitleChoice title;
  title.Source = {"/a.wav", 0, 0};
  // The base that every case below alters: INDEX 01 lies 44100 frames into the title, and the
  // first index point exactly one sector (588 frames) after it, the earliest place allowed.
  title.PregapFrames = 44100;
  title.NextPregapFrames = 588;
  title.Indexes = {44100 + 588, 44100 + 2 * 588};
  EXPECT_NO_THROW(CheckTitleChoice(title, 44100, 10 * 44100));
  // Without a known length the title still passes.
  EXPECT_NO_THROW(CheckTitleChoice(title, 44100, std::nullopt));
  // 02:59:74 is 179 * 75 + 74 = 13499 sectors, so the 13500 of the first case below is one too
  // many.
  EXPECT_NO_THROW(CheckPause(kMaxPauseSectors));
  EXPECT_THROW(CheckPause(kMaxPauseSectors + 1), Refused);
  EXPECT_THROW(CheckPause(-1), Refused);
  const struct {
    const char* name;
    // Lambdas without captures convert to this plain function pointer.
    void (*change)(DiscTitleChoice&);
    std::int64_t length;
    const char* message;
  } cases[] = {
      {"pause", [](DiscTitleChoice& t) { t.PauseSectors = 13500; }, 441000,
       "Eine Pause dauert 0 bis 02:59:74 (Minuten:Sekunden:Frames), nicht 03:00:00"},
      {"index on INDEX 01", [](DiscTitleChoice& t) { t.Indexes = {44100 + 587}; }, 441000,
       "nicht mindestens einen Sektor nach dem Beginn des Tracks"},
      {"indexes too close",
       [](DiscTitleChoice& t) {
         // 587 frames apart, one short of a sector.
         t.Indexes = {50000, 50587};
       },
       441000, "nicht mindestens einen Sektor nach dem Indexpunkt davor"},
      {"index in the next track's pregap",
       [](DiscTitleChoice& t) { t.Indexes = {441000 - 588 - 587}; }, 441000,
       "liegt hinter dem Ende des Tracks"},
      {"pregaps longer than the title", [](DiscTitleChoice& t) { t.Indexes.clear(); }, 44100,
       "Die Vorläufe (INDEX 00) sind zusammen länger als der Titel"},
      {"isrc", [](DiscTitleChoice& t) { t.Isrc = "DE-A12-24-00001"; }, 441000, "kein ISRC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that one change does not carry into the next.
    DiscTitleChoice changed = title;
    c.change(changed);
    try {
      CheckTitleChoice(changed, 44100, c.length);
      ADD_FAILURE() << "taken";
    } catch (const Refused& refused) {
      EXPECT_THAT(refused.what(), HasSubstr(c.message));
    }
  }
}

// A 48 kHz recording in three pieces: on the disc they meet exactly and
// add up to the whole file's conversion.
TEST(TitleRangeTest, PiecesOfAFileMeetOnTheDiscAtAnyRate) {
  // The cuts fall between CD frames: 480001 * 44100 / 48000 is about 441000.92. Rounding each
  // piece's length by itself could leave a gap or an overlap, which the comparison with next would
  // show.
  const std::int64_t file = 48000 * 30 + 7;
  const TitleSource pieces[] = {
      {"/r.flac", 0, 480001}, {"/r.flac", 480001, 480000}, {"/r.flac", 960001, 0}};
  std::int64_t next = 0;
  for (const TitleSource& piece : pieces) {
    const CdRange range = CdRangeOf(piece, 48000, file);
    EXPECT_EQ(range.First, next);
    next = range.First + range.Frames;
  }
  EXPECT_EQ(next, CdFramesOf(file, 48000));
  // A range past the file's end is cut at it; CD audio maps to itself.
  EXPECT_EQ(CdRangeOf({"/c.wav", 100, 1000}, 44100, 600), (CdRange{100, 500}));
  // A start past the end is pulled back to it, and length 0, meaning the rest of the file, then
  // leaves nothing.
  EXPECT_EQ(CdRangeOf({"/c.wav", 700, 0}, 44100, 600), (CdRange{600, 0}));
}

}  // namespace
}  // namespace disc

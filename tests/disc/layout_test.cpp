// The Red Book layout of a list: positions, fit on 74 and 80 minutes, and
// the findings a burner would refuse.
#include "disc/Layout.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Exception.h"

namespace disc {
namespace {

// Runs lists of titles through the layout functions and compares the resulting tracks, totals,
// problems and findings with sums worked out by hand in sectors. A table of named rows feeds two
// tests: one compares each row with its expected values, the other replays the rows into a single
// reused layout. Further tests look inside the tracks at pregaps, padding, index points and the
// pieces of titles they hold, and share a helper that follows the samples from piece to piece. The
// last ones cover laying out again from a changed title, the German reasons of single tracks and
// the conversion of lengths from other sample rates.
constexpr std::int64_t kSecond = kSectorsPerSecond * kFramesPerSector;  // 44,100 frames

// Makes count copies of one title; the fields not named here keep their defaults, so the pause
// comes from the layout call alone.
std::vector<DiscTitle> CdTitles(std::size_t count, std::int64_t frames) {
  return std::vector<DiscTitle>(count, DiscTitle{TitleKind::CdAudio, frames, {}});
}

// Problems by track number (1-based), for the tracks that have any.
std::vector<std::pair<std::size_t, std::vector<Problem>>> ProblemsOf(const DiscLayout& layout) {
  std::vector<std::pair<std::size_t, std::vector<Problem>>> out;
  // A track without problems is skipped, so an expected {} claims that no track has one. The i + 1
  // turns index 99 into track 100, the number the findings use.
  for (std::size_t i = 0; i < layout.Tracks.size(); ++i)
    if (!layout.Tracks[i].Problems.empty()) out.emplace_back(i + 1, layout.Tracks[i].Problems);
  return out;
}

// One row of the table: titles and pause are the input, the rest is what the layout must give. The
// name goes into the trace, since a failure in the shared loop would not otherwise tell which row
// it came from.
struct LayoutCase {
  const char* name;
  std::vector<DiscTitle> titles;
  Pause pause;
  // Includes the 150 sectors of lead-in once there is a title; the empty list has a total of 0.
  std::int64_t total;  // sectors
  bool fits74;
  // Goes negative when the disc overruns: one frame past 80:00 takes one more sector and gives -1.
  // Whether the list fits on 80 minutes is derived from this sign, so the row has no flag of its
  // own for it.
  std::int64_t left80;
  // Track numbers from 1 with their problems, in track order; tracks without any are left out.
  std::vector<std::pair<std::size_t, std::vector<Problem>>> problems;
  // The exact German sentences in the order the layout gives them, which is by kind of problem and
  // not by track.
  std::vector<std::string> findings;
};

constexpr std::int64_t k74Audio = kDisc74Sectors - kLeadInSectors;  // one title filling 74:00
// 360,000 - 150 = 359,850 sectors, the longest single title that still ends at 80:00.
constexpr std::int64_t k80Audio = kDisc80Sectors - kLeadInSectors;

// Builds the rows anew on each call, so a test may copy or reverse them without touching
// another's.
std::vector<LayoutCase> LayoutCases() {
  using enum Problem;
  // Totals are written as sums to show their parts: lead-in, then the sectors of each title with
  // the pauses between them. Three minutes give 150 + 180 * 75 = 13,650 sectors. 99 titles of 10
  // seconds give 150 + 99 * 750 + 98 * 150 = 89,100, with one pause fewer than titles because the
  // first has only the lead-in before it. Rows come in pairs around a limit, such as 300 and 299
  // sectors for the shortest track.
  return {
      {"one title of 3 minutes",
       CdTitles(1, 180 * kSecond),
       Pause::TwoSeconds,
       150 + 180 * 75,
       true,
       kDisc80Sectors - 150 - 180 * 75,
       {},
       {}},
      {"no title", {}, Pause::TwoSeconds, 0, true, kDisc80Sectors, {}, {}},
      {"99 titles",
       CdTitles(99, 10 * kSecond),
       Pause::TwoSeconds,
       150 + 99 * 750 + 98 * 150,
       true,
       kDisc80Sectors - (150 + 99 * 750 + 98 * 150),
       {},
       {}},
      {"100 titles",
       CdTitles(100, 10 * kSecond),
       Pause::TwoSeconds,
       150 + 100 * 750 + 99 * 150,
       true,
       kDisc80Sectors - (150 + 100 * 750 + 99 * 150),
       {{100, {PastTrack99}}},
       {"Mehr als 99 Titel: Titel 100 passt nicht mehr auf die CD"}},
      {"101 titles gapless",
       CdTitles(101, 10 * kSecond),
       Pause::None,
       150 + 101 * 750,
       true,
       kDisc80Sectors - (150 + 101 * 750),
       {{100, {PastTrack99}}, {101, {PastTrack99}}},
       {"Mehr als 99 Titel: Titel 100 bis 101 passen nicht mehr auf die CD"}},
      {"3.99 s and exactly 4 s",
       {{TitleKind::CdAudio, 4 * kSecond - 1, {}}, {TitleKind::CdAudio, 4 * kSecond, {}}},
       Pause::TwoSeconds,
       150 + 300 + 150 + 300,
       true,
       kDisc80Sectors - 900,
       {},
       {}},  // 3.99 s is padded to a whole sector: 300 sectors, no finding
      {"3.99 s by a sector",
       {{TitleKind::CdAudio, 299 * kFramesPerSector, {}}, {TitleKind::CdAudio, 4 * kSecond, {}}},
       Pause::TwoSeconds,
       150 + 299 + 150 + 300,
       true,
       kDisc80Sectors - 899,
       {{1, {TooShort}}},
       {"Kürzer als 4 Sekunden: Titel 1"}},
      {"partial last sector",
       CdTitles(1, 10 * kSecond + 1),
       Pause::TwoSeconds,
       150 + 751,
       true,
       kDisc80Sectors - 901,
       {},
       {}},
      {"74:00 exactly, lead-in counted",
       CdTitles(1, k74Audio * kFramesPerSector),
       Pause::TwoSeconds,
       kDisc74Sectors,
       true,
       kDisc80Sectors - kDisc74Sectors,
       {},
       {}},
      {"74:00 and one frame",
       CdTitles(1, k74Audio * kFramesPerSector + 1),
       Pause::TwoSeconds,
       kDisc74Sectors + 1,
       false,
       kDisc80Sectors - kDisc74Sectors - 1,
       {},
       {}},
      {"80:00 exactly, lead-in counted",
       CdTitles(1, k80Audio * kFramesPerSector),
       Pause::TwoSeconds,
       kDisc80Sectors,
       false,
       0,
       {},
       {}},
      {"80:00 and one frame",
       CdTitles(1, k80Audio * kFramesPerSector + 1),
       Pause::TwoSeconds,
       kDisc80Sectors + 1,
       false,
       -1,
       {{1, {PastDiscEnd}}},
       {"Zu lang für 80 Minuten: 0:01 (1 Frame)"}},
      {"80:00 with the pause counted",
       {{TitleKind::CdAudio, 300 * kFramesPerSector, {}},
        {TitleKind::CdAudio, (k80Audio - 450) * kFramesPerSector, {}}},
       Pause::TwoSeconds,
       kDisc80Sectors,
       false,
       0,
       {},
       {}},
      {"the pause pushes the second title past 80:00",
       {{TitleKind::CdAudio, 300 * kFramesPerSector, {}},
        {TitleKind::CdAudio, (k80Audio - 300) * kFramesPerSector, {}}},
       Pause::TwoSeconds,
       kDisc80Sectors + 150,
       false,
       -150,
       {{2, {PastDiscEnd}}},
       {"Zu lang für 80 Minuten: 0:02 (150 Frames)"}},
      {"the same gapless fits",
       {{TitleKind::CdAudio, 300 * kFramesPerSector, {}},
        {TitleKind::CdAudio, (k80Audio - 300) * kFramesPerSector, {}}},
       Pause::None,
       kDisc80Sectors,
       false,
       0,
       {},
       {}},
      {"kinds and reasons",
       {{TitleKind::NotCdAudio, 5 * kSecond, {}},
        {TitleKind::NotAWave, 0, "Datei x kann nicht geöffnet werden: Permission denied"},
        {TitleKind::ExportOnly, 5 * kSecond, {}},
        {TitleKind::NotAWave, 0, {}},
        {TitleKind::CdAudio, kSecond, {}}},
       Pause::TwoSeconds,
       150 + 375 + 150 + 0 + 150 + 375 + 150 + 0 + 150 + 75,
       true,
       kDisc80Sectors - 1575,
       {{1, {NotCdAudio}}, {2, {NotAWave}}, {3, {ExportOnly}}, {4, {NotAWave}}, {5, {TooShort}}},
       {"Keine gültige WAV-Datei: Titel 2 und 4",
        "Kein CD-Audio-Format, nur beim Export umwandelbar: Titel 3",
        "Kein CD-Audio-Format, vor dem Brennen umzuwandeln: Titel 1",
        "Kürzer als 4 Sekunden: Titel 5"}},
      {"many short titles named in part",
       CdTitles(12, kSecond),
       Pause::None,
       150 + 900,
       true,
       kDisc80Sectors - 1050,
       {{1, {TooShort}},
        {2, {TooShort}},
        {3, {TooShort}},
        {4, {TooShort}},
        {5, {TooShort}},
        {6, {TooShort}},
        {7, {TooShort}},
        {8, {TooShort}},
        {9, {TooShort}},
        {10, {TooShort}},
        {11, {TooShort}},
        {12, {TooShort}}},
       {"Kürzer als 4 Sekunden: Titel 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 und 2 weitere"}},
  };
}

// Lays out each row from scratch and compares the summary values; where the single tracks start is
// left to the tests below.
TEST(LayoutTest, Table) {
  for (const LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(c.name);
    const DiscLayout layout = LayOut(c.titles, c.pause);
    // A title keeps its track even when it is no wave file or comes after track 99, so the counts
    // must agree. A failure here ends the whole test, later rows included.
    ASSERT_EQ(layout.Tracks.size(), c.titles.size());
    EXPECT_EQ(layout.TotalSectors, c.total);
    EXPECT_EQ(layout.Disc74.Fits, c.fits74);
    // Follows from the total, so it needs no column in the table; it is negative for the rows that
    // overrun 74 minutes.
    EXPECT_EQ(layout.Disc74.SectorsLeft, kDisc74Sectors - c.total);
    // Exactly 0 sectors left still fits, -1 does not.
    EXPECT_EQ(layout.Disc80.Fits, c.left80 >= 0);
    EXPECT_EQ(layout.Disc80.SectorsLeft, c.left80);
    EXPECT_EQ(ProblemsOf(layout), c.problems);
    EXPECT_EQ(layout.Findings, c.findings);
    // A single finding of any kind is enough to make the list unburnable, even one about a title
    // that an export could convert.
    EXPECT_EQ(layout.Burnable(), c.findings.empty());
  }
}

// Every sample of every title lies in exactly one track, in order, and
// every track covers whole sectors from its start.
void ExpectSamplesCovered(const DiscLayout& layout, const std::vector<DiscTitle>& titles) {
  // Together with next this is a cursor into the titles that runs on across track borders, because
  // a gapless track may open with the end of an earlier title.
  std::size_t title = 0;
  std::int64_t next = 0;  // the next frame of `title` expected
  for (const Track& track : layout.Tracks) {
    // Counted afresh for each track, to be held against the track's own frame count.
    std::int64_t inTrack = 0;
    for (const Piece& piece : track.Pieces) {
      while (title < titles.size() && next == titles[title].Frames) ++title, next = 0;
      // Must stop here, as the index is used again in the next round. The ASSERT leaves only this
      // helper, which has to return void for that; the calling test goes on.
      ASSERT_LT(title, titles.size());
      EXPECT_EQ(piece.Title, title);
      // A gap, an overlap or a swapped piece shows here: after a piece of 10 frames from frame 0,
      // the next of the same title must begin at 10.
      EXPECT_EQ(piece.First, next);
      // A title of 0 frames is stepped over by the loop above and must have no piece at all.
      EXPECT_GT(piece.Frames, 0);
      next += piece.Frames;
      inTrack += piece.Frames;
    }
    EXPECT_EQ(inTrack, track.Frames);
    // Audio fills the track's sectors and the part of its pregap that is not silence. With a
    // pregap of 150, 75 of them silent, and 425 sectors, that is (150 - 75 + 425) * 588 = 500 *
    // 588 frames, padding included.
    EXPECT_EQ(track.Frames + track.Padding,
              (track.Pregap - track.Silence + track.Sectors) * kFramesPerSector);
    EXPECT_GE(track.Padding, 0);
  }
  while (title < titles.size() && next == titles[title].Frames) ++title, next = 0;
  // Falls short if samples at the end of the list were dropped; titles of 0 frames at the end have
  // been stepped over just before.
  EXPECT_EQ(title, titles.size());
}

// A layout laid out again into the storage of another, larger or smaller,
// with more or other problems, pieces and reasons, carries nothing over.
TEST(LayoutTest, LayingOutIntoAnEarlierLayoutEqualsAFreshOne) {
  const std::vector<LayoutCase> cases = LayoutCases();
  // Lives through all the rounds below, so each layout is written over what the round before left
  // in it.
  DiscLayout reused;
  // Forwards and then backwards, so a row is written both after its smaller and after its larger
  // neighbour.
  for (const auto& order : {cases, std::vector<LayoutCase>(cases.rbegin(), cases.rend())}) {
    for (const LayoutCase& c : order) {
      // Both pauses are tried whatever the row's own pause is, as the comparison is with a fresh
      // layout and not with the row's expected values.
      for (Pause pause : {Pause::TwoSeconds, Pause::None}) {
        SCOPED_TRACE(c.name);
        LayOutInto(c.titles, pause, reused);
        EXPECT_TRUE(reused == LayOut(c.titles, pause));
      }
    }
  }
  // The backward pass ends on the row with one title, so this copy holds a track, and a layout
  // emptied by the failing call would differ from it.
  const DiscLayout before = reused;
  EXPECT_THROW(LayOutInto({{TitleKind::CdAudio, -1, {}}}, Pause::None, reused),
               std::invalid_argument);
  // A refused list must leave the earlier layout untouched, so the lengths have to be checked
  // before anything is written.
  EXPECT_TRUE(reused == before);
}

// With a pause between them no track borrows samples from its neighbour: each title is rounded up
// to whole sectors by itself.
TEST(LayoutTest, TwoSecondPausesPadEveryTrack) {
  // Three endings within a sector: 10 frames into it, exactly on its border, and one frame short
  // of it.
  const std::vector<DiscTitle> titles = {{TitleKind::CdAudio, 300 * 588 + 10, {}},
                                         {TitleKind::CdAudio, 400 * 588, {}},
                                         {TitleKind::CdAudio, 300 * 588 + 587, {}}};
  const DiscLayout layout = LayOut(titles, Pause::TwoSeconds);
  struct Expected {
    std::int64_t pregap, start, sectors, frames, padding;
  };
  // The first title needs 301 sectors, with 588 - 10 = 578 frames of padding in the last. The
  // second track starts at 150 + 301 + 150 = 601, the third at 601 + 400 + 150 = 1151. The first
  // pregap is 0 although its start is 150: the lead-in counts in the start only.
  const Expected expected[] = {{0, 150, 301, 300 * 588 + 10, 578},
                               {150, 150 + 301 + 150, 400, 400 * 588, 0},
                               {150, 601 + 400 + 150, 301, 300 * 588 + 587, 1}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const Track& t = layout.Tracks[i];
    EXPECT_EQ(t.Pregap, expected[i].pregap);
    EXPECT_EQ(t.Start, expected[i].start);
    EXPECT_EQ(t.Sectors, expected[i].sectors);
    EXPECT_EQ(t.Frames, expected[i].frames);
    EXPECT_EQ(t.Padding, expected[i].padding);
    // Must hold before the piece is read on the next line.
    ASSERT_EQ(t.Pieces.size(), 1u);
    EXPECT_EQ(t.Pieces[0].Title, i);
  }
  ExpectSamplesCovered(layout, titles);
}

// Without pauses a track ends on the last full sector, and what is left over opens the next one;
// only the last track is padded.
TEST(LayoutTest, GaplessCarriesLeftoverSamplesIntoTheNextTrack) {
  // Title 2 is shorter than a sector and lies wholly inside the sector that
  // opens track 3, so its track is empty (and reported as too short).
  const std::vector<DiscTitle> titles = {{TitleKind::CdAudio, 300 * 588 + 10, {}},
                                         {TitleKind::CdAudio, 400 * 588 + 100, {}},
                                         {TitleKind::CdAudio, 200, {}},
                                         {TitleKind::CdAudio, 300 * 588, {}}};
  const DiscLayout layout = LayOut(titles, Pause::None);
  struct Expected {
    std::int64_t start, sectors, frames, padding;
    // Title, first frame and length of each piece, as tuples so that the lists compare in one
    // step.
    std::vector<std::tuple<std::size_t, std::int64_t, std::int64_t>> pieces;
  };
  // Track 1 keeps 300 full sectors and leaves 10 frames. Track 2 opens with those and takes 400 *
  // 588 - 10 of its own title, which leaves 110. With the 200 frames of title 3 that makes 310,
  // less than a sector, so track 3 gets nothing and track 4 starts at the same sector 850.
  const Expected expected[] = {
      {150, 300, 300 * 588, 0, {{0, 0, 300 * 588}}},
      {450, 400, 400 * 588, 0, {{0, 300 * 588, 10}, {1, 0, 400 * 588 - 10}}},
      {850, 0, 0, 0, {}},
      // 110 frames left of title 2, all of title 3, then title 4; 310 frames
      // into a last sector that is padded.
      {850,
       301,
       110 + 200 + 300 * 588,
       588 - 310,
       {{1, 400 * 588 - 10, 110}, {2, 0, 200}, {3, 0, 300 * 588}}},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Track& t = layout.Tracks[i];
    EXPECT_EQ(t.Pregap, 0);
    EXPECT_EQ(t.Start, expected[i].start);
    EXPECT_EQ(t.Sectors, expected[i].sectors);
    EXPECT_EQ(t.Frames, expected[i].frames);
    EXPECT_EQ(t.Padding, expected[i].padding);
    std::vector<std::tuple<std::size_t, std::int64_t, std::int64_t>> pieces;
    for (const Piece& p : t.Pieces) pieces.emplace_back(p.Title, p.First, p.Frames);
    EXPECT_EQ(pieces, expected[i].pieces);
  }
  // The empty third track adds nothing to the total: 850 + 301 = 1151.
  EXPECT_EQ(layout.TotalSectors, 850 + 301);
  ExpectSamplesCovered(layout, titles);
  EXPECT_EQ(layout.Findings, std::vector<std::string>{"Kürzer als 4 Sekunden: Titel 3"});
}

// Checks rules that hold for any list on 300 titles of mixed length, where no expected values are
// written out. Tracks past 99 are laid out like the others, so the list may be this long.
TEST(LayoutTest, EveryLayoutCoversEverySampleOnce) {
  std::vector<DiscTitle> titles;
  // A fixed start value gives the same titles on each run, so a failure can be repeated.
  std::uint32_t x = 12345;
  for (int i = 0; i < 300; ++i) {
    // Unsigned arithmetic wraps around by definition; the overflow is part of how the sequence is
    // made.
    x = x * 1664525u + 1013904223u;
    // Mostly short, some of 0 frames and some shorter than a sector.
    const std::int64_t frames = (x >> 8) % 7 == 0 ? 0 : static_cast<std::int64_t>(x >> 12) % 5000;
    titles.push_back({TitleKind::CdAudio, frames, {}});
  }
  for (Pause pause : {Pause::TwoSeconds, Pause::None}) {
    const DiscLayout layout = LayOut(titles, pause);
    ExpectSamplesCovered(layout, titles);
    // Starts at 1 as the first track has none before it. Tracks must join without gap or overlap,
    // with just the pregap between the end of one and INDEX 01 of the next.
    for (std::size_t i = 1; i < layout.Tracks.size(); ++i) {
      const Track& before = layout.Tracks[i - 1];
      EXPECT_EQ(layout.Tracks[i].Start, before.Start + before.Sectors + layout.Tracks[i].Pregap);
    }
  }
}

// A CD audio title with choices of its own. No pause means the disc's default applies, whereas a
// pause of 0 makes this title follow gapless even on a disc with two-second pauses.
DiscTitle CdChosen(std::int64_t frames, std::optional<std::int64_t> pause = std::nullopt,
                   std::int64_t pregap = 0, std::int64_t nextPregap = 0,
                   std::vector<std::int64_t> indexes = {}) {
  // Filled by position, so the order must match the fields of DiscTitle; the empty braces are the
  // reason text.
  return {TitleKind::CdAudio, frames, {}, pause, pregap, nextPregap, std::move(indexes)};
}

// Where each track's pregap, INDEX 01 and index points fall, for each way
// a sheet or the editor puts them.
TEST(LayoutTest, PausesPregapAudioAndIndexPointsOfTheirOwn) {
  // In sectors. The pregap includes the silence, so a silence of 75 and 75 sectors of pregap audio
  // are expected as 75 and 150.
  struct Expected {
    std::int64_t silence, pregap, start, sectors;
    // The default lets a row without index points leave them out.
    std::vector<std::int64_t> indexes = {};
  };
  const std::int64_t a = 300 * 588 + 10;  // ends mid-sector
  // In the row of index points, frames 100 * 588 + 587 and + 588 fall on sectors 100 and 101 of
  // the track and so on 250 and 251 of the disc. The second title's point counts from the title's
  // first frame, pregap included: 10 carried frames + 600 lie 22 frames into sector 451, the start
  // itself, so it is left out.
  const struct {
    const char* name;
    std::vector<DiscTitle> titles;
    Pause pause;
    std::vector<Expected> tracks;
  } cases[] = {
      {"pauses of their own beside the disc's",
       {CdChosen(a), CdChosen(400 * 588, 0), CdChosen(400 * 588, 75), CdChosen(400 * 588)},
       Pause::TwoSeconds,
       // Track 2 follows gapless: it opens with title 1's last 10 frames.
       {{0, 0, 150, 300}, {0, 0, 450, 401}, {75, 75, 926, 400}, {150, 150, 1476, 400}}},
      {"the longest pause",
       {CdChosen(a), CdChosen(a, kMaxPauseSectors)},
       Pause::None,
       {{0, 0, 150, 301}, {kMaxPauseSectors, kMaxPauseSectors, 451 + kMaxPauseSectors, 301}}},
      // One image, INDEX 00 in the audio: title 2 begins with its pregap.
      {"pregap audio at the title's start",
       {CdChosen(300 * 588), CdChosen(500 * 588, 0, 150 * 588)},
       Pause::TwoSeconds,
       {{0, 0, 150, 300}, {0, 150, 600, 350}}},
      // File per track, INDEX 00 in the previous file: the same disc.
      {"pregap audio at the previous title's end",
       {CdChosen(450 * 588, std::nullopt, 0, 150 * 588), CdChosen(350 * 588, 0)},
       Pause::TwoSeconds,
       {{0, 0, 150, 300}, {0, 150, 600, 350}}},
      {"silence, then pregap audio",
       {CdChosen(300 * 588), CdChosen(500 * 588, 75, 75 * 588)},
       Pause::None,
       {{0, 0, 150, 300}, {75, 150, 600, 425}}},
      {"a hidden first track",
       {CdChosen(1000 * 588, std::nullopt, 600 * 588)},
       Pause::TwoSeconds,
       {{0, 600, 750, 400}}},
      // Index points snap down to their sector; one that falls on INDEX 01's
      // sector or past the track is left out.
      {"index points",
       {CdChosen(a, std::nullopt, 0, 0, {100 * 588 + 587, 100 * 588 + 588, 400 * 588}),
        CdChosen(a, 0, 588, 0, {600})},
       Pause::None,
       {{0, 0, 150, 300, {250, 251}}, {0, 1, 451, 300}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DiscLayout layout = LayOut(c.titles, c.pause);
    ASSERT_EQ(layout.Tracks.size(), c.tracks.size());
    for (std::size_t i = 0; i < c.tracks.size(); ++i) {
      SCOPED_TRACE(i);
      const Track& t = layout.Tracks[i];
      EXPECT_EQ(t.Silence, c.tracks[i].silence);
      EXPECT_EQ(t.Pregap, c.tracks[i].pregap);
      EXPECT_EQ(t.Start, c.tracks[i].start);
      EXPECT_EQ(t.Sectors, c.tracks[i].sectors);
      EXPECT_EQ(t.Indexes, c.tracks[i].indexes);
      // No piece crosses INDEX 01: the sheets put START between them.
      std::int64_t at = (t.Start - t.Pregap + t.Silence) * kFramesPerSector;
      for (const Piece& piece : t.Pieces) {
        // The position starts behind the silence, where the audio begins. A title with pregap
        // audio has to be cut at INDEX 01, as a single piece could not have START written in its
        // middle.
        EXPECT_FALSE(at < t.Start * kFramesPerSector &&
                     at + piece.Frames > t.Start * kFramesPerSector);
        at += piece.Frames;
      }
      if (i > 0) {
        const Track& before = layout.Tracks[i - 1];
        // The pregap, silence included, begins right where the track before ends, whichever title
        // its audio came from.
        EXPECT_EQ(t.Start - t.Pregap, before.Start + before.Sectors);
      }
    }
    ExpectSamplesCovered(layout, c.titles);
  }
}

// One recording of 74 minutes in 99 pieces that meet mid-sector: the
// tracks hold it end to end, every sample once, only the end padded; and
// laid out anew from any piece it is the same.
TEST(LayoutTest, ASplitRecordingIsUnbrokenAndLaidOutAnewInPart) {
  std::vector<DiscTitle> pieces;
  std::int64_t total = 0;
  for (int i = 0; i < 99; ++i) {
    // 44 seconds are exactly 3,300 sectors, so the added 37 * i + 1 frames are what moves the
    // joins off the sector borders. The first piece keeps the default pause; the rest ask for 0,
    // which must win over the disc's two seconds.
    pieces.push_back(CdChosen(44 * kSecond + 37 * i + 1,
                              i == 0 ? std::nullopt : std::optional<std::int64_t>(0)));
    total += pieces.back().Frames;
  }
  DiscLayout layout = LayOut(pieces, Pause::TwoSeconds);
  ExpectSamplesCovered(layout, pieces);
  // Adding 587 before dividing rounds up. The total of 192,279,186 frames fills 327,005 sectors
  // and 246 frames of another, so 327,006 are needed and the last track has 342 frames of padding.
  EXPECT_EQ(layout.TotalSectors, kLeadInSectors + (total + 587) / 588);
  for (const Track& t : layout.Tracks) EXPECT_EQ(t.Pregap, 0);
  EXPECT_EQ(layout.Tracks.back().Padding, (total + 587) / 588 * 588 - total);
  // The first join, one in the middle and the last; changes add up from round to round, as does
  // the layout they are applied to.
  for (std::size_t moved : {1, 50, 98}) {
    SCOPED_TRACE(moved);
    // More than the 588 frames of a sector, so the join moves into another sector and not just
    // within its own. The sum of both pieces stays the same.
    pieces[moved - 1].Frames += 700;  // a mark moved later
    pieces[moved].Frames -= 700;
    // Starts at the earlier of the two changed titles; tracks before it are kept, so the layout
    // passed in must be that of the same list before the change.
    LayOutFrom(pieces, Pause::TwoSeconds, layout, moved - 1);
    EXPECT_TRUE(layout == LayOut(pieces, Pause::TwoSeconds));
  }
  // A negative pause on one title is enough for the whole list to be refused.
  pieces[10].PauseSectors = -1;
  EXPECT_THROW(LayOut(pieces, Pause::None), std::invalid_argument);
}

TEST(LayoutTest, TrackReasonsInGerman) {
  // The second title is 3 * 75 + 74 = 299 sectors long, one short of four seconds, and so has two
  // problems at once.
  const DiscLayout layout = LayOut({{TitleKind::NotAWave, 0, {}},
                                    {TitleKind::NotCdAudio, 3 * kSecond + 588 * 74, {}},
                                    {TitleKind::CdAudio, k80Audio * kFramesPerSector, {}}},
                                   Pause::TwoSeconds);
  // A title that is no wave file has a length of 0 but is not called too short as well.
  EXPECT_EQ(TrackReasons(layout.Tracks[0]), std::vector<std::string>{"Keine gültige WAV-Datei"});
  EXPECT_EQ(TrackReasons(layout.Tracks[1]),
            (std::vector<std::string>{"Kein CD-Audio-Format: vor dem Brennen umzuwandeln",
                                      "Kürzer als 4 Sekunden: 00:03:74"}));
  // Ends at 150 + 0 + 150 + 299 + 150 + 359,850 = 360,599 sectors.
  EXPECT_EQ(TrackReasons(layout.Tracks[2]),
            std::vector<std::string>{"Endet nach 80 Minuten: bei 80:07:74"});
}

// Lengths at other rates are converted to 44,100 per second and rounded up, so a started frame
// counts as a whole one.
TEST(LayoutTest, CdFramesOfRoundsUp) {
  struct Case {
    std::int64_t frames;
    std::uint32_t rate;
    std::int64_t expected;
  };
  // 160 frames at 48,000 give exactly 147; 161 give 147.9 and so 148. One frame at 8,000 gives 5.5
  // and so 6. The last row checks a very long title: its expected value takes the whole seconds
  // and the remainder separately, and the added 95,999 rounds the remainder up.
  const Case cases[] = {{0, 48000, 0},
                        {48000, 48000, 44100},
                        {1, 48000, 1},
                        {160, 48000, 147},
                        {161, 48000, 148},
                        {12345, 44100, 12345},
                        {22050, 22050, 44100},
                        {1, 8000, 6},
                        {std::int64_t{1} << 40, 96000,
                         (std::int64_t{1} << 40) / 96000 * 44100 +
                             ((std::int64_t{1} << 40) % 96000 * 44100 + 95999) / 96000}};
  for (const Case& c : cases) EXPECT_EQ(CdFramesOf(c.frames, c.rate), c.expected) << c.frames;
  // A rate of 0 has an exception type of its own, apart from the one for negative lengths.
  EXPECT_THROW(CdFramesOf(1, 0), EDivByZero);
  EXPECT_THROW(CdFramesOf(-1, 44100), std::invalid_argument);
  EXPECT_THROW(LayOut({{TitleKind::CdAudio, -1, {}}}, Pause::None), std::invalid_argument);
}

}  // namespace
}  // namespace disc

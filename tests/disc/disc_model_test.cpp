// The disc model: titles in order with ids that last, one announcement per
// change, and a layout made in part that equals one made from scratch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "disc/DiscModel.h"

namespace disc {
namespace {

// Start 0 and length 0 stand for a whole file: in the split test the last piece, {path, 40 s, 0},
// measures 20 s of a 60 s file. The same n gives an equal source, so a test can name an expected
// title by its number.
TitleSource Source(int n) { return {"/music/" + std::to_string(n) + ".wav", 0, 0}; }

// Sources(5, 2) gives 5.wav and 6.wav; a count of 0 gives an empty list.
std::vector<TitleSource> Sources(int first, int count) {
  std::vector<TitleSource> sources;
  for (int n = first; n < first + count; ++n) sources.push_back(Source(n));
  return sources;
}

std::vector<std::string> Paths(const DiscModel& model) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < model.Count(); ++i) paths.push_back(model.At(i).Choice.Source.Path);
  return paths;
}

// Only these three fields are filled, so two calls with the same words make equal texts; the "same
// text" case below counts on that to hear nothing.
CdTextFields Text(std::string title, std::string performer = "", std::string message = "") {
  CdTextFields text;
  text.Title = std::move(title);
  text.Performer = std::move(performer);
  text.Message = std::move(message);
  return text;
}

// Facts as a reader would report them for 16-bit stereo PCM, made without opening a file; the
// /music paths need not exist.
TitleFacts Known(std::int64_t frames, std::uint32_t rate = 44100) {
  TitleFacts facts;
  facts.State = TitleFacts::Reading::Known;
  facts.FormatTag = 1;
  facts.SamplesPerSec = rate;
  facts.BitsPerSample = 16;
  facts.Channels = 2;
  facts.Frames = frames;
  facts.CdFrames = (frames + kFramesPerSector - 1) / kFramesPerSector;
  return facts;
}

// Leaves every length at its default, so a layout has to cope with a title that has a reason
// instead of a size.
TitleFacts RefusedFacts() {
  TitleFacts facts;
  facts.State = TitleFacts::Reading::Refused;
  facts.Reason = "Keine gültige WAV-Datei: kaputt";
  return facts;
}

// The yardstick for the incremental layout: it takes from the model only facts, choices and the
// disc's pause and lays out the whole list. Nothing the model keeps between two layouts enters
// here, so a part it failed to renew shows up as a difference.
DiscLayout FromScratch(const DiscModel& model) {
  std::vector<DiscTitle> titles;
  for (std::size_t i = 0; i < model.Count(); ++i)
    titles.push_back(DiscTitleOf(model.At(i).Facts, model.At(i).Choice));
  return LayOut(titles, model.DefaultPause());
}

TEST(DiscModelTest, KeepsOrderAndIdsThroughInsertRemoveAndMove) {
  DiscModel model;
  const std::vector<TitleId> ids = model.Insert(0, Sources(0, 4));  // 0 1 2 3
  ASSERT_EQ(ids.size(), 4u);
  const std::vector<TitleId> front = model.Insert(0, {Source(9)});  // 9 0 1 2 3
  // The target is counted in the list without the moved titles: taking 0 and 1 out of 9 0 1 2 3
  // leaves 9 2 3, and index 3 is then its end.
  model.Move(1, 2, 3);                                              // 9 2 3 0 1
  model.Remove(2, 1);                                               // 9 2 0 1
  EXPECT_EQ(Paths(model), (std::vector<std::string>{"/music/9.wav", "/music/2.wav", "/music/0.wav",
                                                    "/music/1.wav"}));
  // Every id names its own title, where it stands now; the removed one none.
  EXPECT_EQ(model.IndexOf(front[0]), 0u);
  EXPECT_EQ(model.IndexOf(ids[2]), 1u);
  EXPECT_EQ(model.IndexOf(ids[0]), 2u);
  EXPECT_EQ(model.IndexOf(ids[1]), 3u);
  EXPECT_EQ(model.IndexOf(ids[3]), std::nullopt);
  EXPECT_EQ(model.Find(ids[3]), nullptr);
  EXPECT_EQ(model.Find(ids[2])->Choice.Source, Source(2));
  // A new title never gets an id seen before, even after removals; one put
  // in the middle is found where it went.
  EXPECT_EQ(model.IndexOf(ids[1]), 3u);  // numbered before the insert
  const TitleId again = model.Insert(2, {Source(3)})[0];
  for (const TitleId old : ids) EXPECT_NE(again, old);
  EXPECT_NE(again, front[0]);
  EXPECT_EQ(model.IndexOf(again), 2u);
  // The insert at 2 pushed this title from 3 to 4; an index remembered from the lookup before the
  // insert would still say 3.
  EXPECT_EQ(model.IndexOf(ids[1]), 4u);
  // A late result for a removed title changes nothing.
  model.SetFacts(ids[3], Known(44100));
  EXPECT_EQ(model.Count(), 5u);

  // With five titles an insert may go to 0 to 5, so 6 is one too far. Remove(4, 2) would need a
  // title at 5, and Move(0, 2, 4) leaves three titles, so 3 is its last valid target.
  EXPECT_THROW(model.Insert(6, {Source(1)}), std::out_of_range);
  EXPECT_THROW(model.Remove(4, 2), std::out_of_range);
  EXPECT_THROW(model.Move(0, 2, 4), std::out_of_range);
  EXPECT_EQ(model.Count(), 5u);
}

TEST(DiscModelTest, AnnouncesEachChangeOnceAndNothingThatChangesNothing) {
  DiscModel model;
  const std::vector<TitleId> ids = model.Insert(0, Sources(0, 3));
  std::vector<DiscChange> heard;
  // Listening starts after the first insert, so the setup itself is not heard.
  const int key = model.Listen([&heard](const DiscChange& change) { heard.push_back(change); });
  using Kind = DiscChange::Kind;
  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<Kind> kinds;  // what is heard, in order
    // Expected First and To of the first announcement. They are compared only where it is not of
    // kind Disc.
    std::size_t first = 0, to = 0;
  };
  // The cases share one model and run in this order. The insert gives 0 5 6 1 2, the removal 0 1 2
  // again, the move 1 2 0; from there on ids[1] stands at 0, ids[2] at 1 and ids[0] at 2, which
  // are the positions expected below. A "same" case is silent only because the case before it set
  // that value.
  const Case cases[] = {
      {"insert two", [&] { model.Insert(1, Sources(5, 2)); }, {Kind::Inserted}, 1, 1},
      {"remove two", [&] { model.Remove(1, 2); }, {Kind::Removed}, 1, 1},
      {"move down", [&] { model.Move(0, 1, 2); }, {Kind::Moved}, 0, 2},
      {"facts", [&] { model.SetFacts(ids[1], Known(44100)); }, {Kind::Facts}, 0, 0},
      {"levels", [&] { model.SetLevels(ids[1], {}); }, {Kind::Levels}, 0, 0},
      {"text", [&] { model.SetText(ids[0], Text("Eins")); }, {Kind::Choice}, 2, 2},
      {"same text", [&] { model.SetText(ids[0], Text("Eins")); }, {}},
      {"gain", [&] { model.SetGain(ids[2], -3.5); }, {Kind::Choice}, 1, 1},
      {"pause before", [&] { model.SetPauseBefore(ids[2], 75); }, {Kind::Choice}, 1, 1},
      {"disc pause", [&] { model.SetDefaultPause(Pause::None); }, {Kind::Disc}},
      {"same disc pause", [&] { model.SetDefaultPause(Pause::None); }, {}},
      {"loudness", [&] { model.SetLoudness(true, -16.0); }, {Kind::Disc}},
      {"disc text", [&] { model.SetDiscText(Text("", "Band")); }, {Kind::Disc}},
      {"no move", [&] { model.Move(1, 1, 1); }, {}},
      {"remove none", [&] { model.Remove(0, 0); }, {}},
      {"unknown id", [&] { model.SetGain(9999, 1); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    c.change();
    // Has to stop the test on a mismatch: the loop below indexes c.kinds by the number of
    // announcements heard.
    ASSERT_EQ(heard.size(), c.kinds.size());
    for (std::size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(heard[i].What, c.kinds[i]);
    if (!heard.empty() && heard[0].What != Kind::Disc) {
      EXPECT_EQ(heard[0].First, c.first);
      EXPECT_EQ(heard[0].To, c.to);
    }
  }
  // A removal names the titles that went; a move those that moved.
  heard.clear();
  // The list still stands as 1 2 0 after the cases, so the first two titles are ids[1] and ids[2].
  model.Remove(0, 2);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].Ids, (std::vector<TitleId>{ids[1], ids[2]}));
  model.Unlisten(key);
  heard.clear();
  model.Insert(0, {Source(1)});
  EXPECT_TRUE(heard.empty());
}

// A change anywhere in the list, in either pause, gives the very layout a
// layout from scratch gives: every track's place, pieces and problems, the
// fit and the findings.
TEST(DiscModelTest, LayoutAfterEachChangeEqualsOneFromScratch) {
  constexpr std::int64_t kModelSecond = 44100;
  // Lengths chosen to end mid-sector (gapless tracks then open with the
  // previous title's tail), under a sector (a track made of several
  // titles), under 4 seconds, and long enough to pass 80 minutes.
  const std::vector<TitleFacts> facts = {Known(5 * kModelSecond + 100),
                                         Known(300),
                                         Known(3 * kModelSecond),
                                         RefusedFacts(),
                                         Known(25 * 60 * kModelSecond + 7),
                                         Known(48000 * 10, 48000),
                                         Known(kFramesPerSector)};
  struct Step {
    const char* name;
    // Takes the model as an argument because the same steps run on two models, one for each pause.
    std::function<void(DiscModel&)> change;
  };
  // Each step builds on the one before. The title counts after them are 7, 7, 9, 9, 9, 9, 8, 5, 8,
  // 108, 99, 0 and 2, so positions such as At(4) or Move(6, 2, 1) fit only in this order.
  std::vector<Step> steps = {
      {"append one by one",
       [&](DiscModel& m) {
         for (std::size_t i = 0; i < facts.size(); ++i) {
           // Each title enters without facts and gets them in a second change; the layout is asked
           // for only once all seven are in, so this step puts 14 changes between two layouts.
           const TitleId id = m.Insert(m.Count(), {Source(static_cast<int>(i))})[0];
           m.SetFacts(id, facts[i]);
         }
       }},
      {"facts of the last", [&](DiscModel& m) { m.SetFacts(m.At(m.Count() - 1).Id, Known(1)); }},
      {"insert at the front", [&](DiscModel& m) { m.Insert(0, Sources(20, 2)); }},
      {"facts in the middle",
       [&](DiscModel& m) { m.SetFacts(m.At(4).Id, Known(kModelSecond + 1)); }},
      {"move up", [&](DiscModel& m) { m.Move(6, 2, 1); }},
      {"move down", [&](DiscModel& m) { m.Move(0, 1, m.Count() - 1); }},
      {"remove the last", [&](DiscModel& m) { m.Remove(m.Count() - 1, 1); }},
      {"remove in the middle", [&](DiscModel& m) { m.Remove(2, 3); }},
      {"long titles",
       [&](DiscModel& m) {
         const std::vector<TitleId> ids = m.Insert(1, Sources(30, 3));
         for (const TitleId id : ids) m.SetFacts(id, Known(30 * 60 * kModelSecond));
       }},
      {"past track 99", [&](DiscModel& m) { m.Insert(m.Count(), Sources(100, 100)); }},
      {"remove back to 99", [&](DiscModel& m) { m.Remove(0, m.Count() - 99); }},
      {"remove all", [&](DiscModel& m) { m.Remove(0, m.Count()); }},
      {"again", [&](DiscModel& m) { m.Insert(0, Sources(0, 2)); }},
  };
  for (const Pause pause : {Pause::TwoSeconds, Pause::None}) {
    DiscModel model;
    // The empty disc is laid out before the first step, so even that step changes a layout already
    // made. The comparison after each step then makes the starting point for the next.
    model.SetDefaultPause(pause);
    (void)model.Layout();
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(step.name) + (pause == Pause::None ? ", gapless" : ", pauses"));
      step.change(model);
      EXPECT_EQ(model.Layout(), FromScratch(model));
    }
    // The other pause lays out the whole list anew.
    model.SetDefaultPause(pause == Pause::None ? Pause::TwoSeconds : Pause::None);
    EXPECT_EQ(model.Layout(), FromScratch(model));
  }
}

// Many small changes between layouts, at random places with a fixed seed:
// the layout is asked for after some of them only, as the window does once
// per turn of its event loop.
TEST(DiscModelTest, LayoutAfterRandomChangesEqualsOneFromScratch) {
  for (const Pause pause : {Pause::TwoSeconds, Pause::None}) {
    SCOPED_TRACE(pause == Pause::None ? "gapless" : "pauses");
    DiscModel model;
    model.SetDefaultPause(pause);
    // The engine's numbers are the same everywhere, but how uniform_int_distribution uses them is
    // up to the standard library: a failing round repeats exactly only with the same library.
    std::mt19937 random(23);
    // Gives 0 to n - 1. n must be at least 1, as n - 1 would wrap round for 0.
    const auto below = [&random](std::size_t n) {
      return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    for (int round = 0; round < 600; ++round) {
      const std::size_t count = model.Count();
      // The 0 for an empty list is never used as an id: with fewer than three titles the switch
      // below always inserts.
      const TitleId some = count == 0 ? 0 : model.At(below(count)).Id;
      const auto frames = [&](std::size_t most) { return static_cast<std::int64_t>(below(most)); };
      // Only Refused is caught. A std::out_of_range, as Insert, Remove and Move throw for bad
      // positions, would still fail the test.
      try {
        // Inserting below three titles keeps the list from running empty, so the other cases
        // always have a title and a valid position to draw.
        switch (count < 3 ? 0 : below(9)) {
          case 0:
            // count + 1 lets the draw include the end of the list; one to three titles go in.
            model.Insert(below(count + 1), Sources(round, 1 + static_cast<int>(below(3))));
            break;
          case 1:
            model.Remove(below(count), 1);
            break;
          case 2:
            // A target below count is always valid: with three titles, taking one out leaves two,
            // and 0, 1 and 2 are places to put it back.
            model.Move(below(count), 1, below(count));
            break;
          case 3:
            model.SetFacts(some, Known(frames(40 * 44100)));
            break;
          case 4:
            // About half the draws pass nullopt, no pause of the title's own; the others set 0 to
            // 299 sectors, where 0 is a choice and not the same as none.
            model.SetPauseBefore(
                some, below(2) == 0 ? std::nullopt : std::optional<std::int64_t>(frames(300)));
            break;
          case 5:
            model.SetPregap(some, frames(3 * 44100));
            break;
          case 6:
            model.SetNextPregap(some, frames(3 * 44100));
            break;
          case 7:
            model.SetIndexes(some, {frames(20 * 44100) + 1000});
            break;
          default:
            // The mark may fall outside the title, too near an end, or in a title whose facts were
            // never set; Split refuses those, and the round then changes nothing.
            model.Split(some, frames(40 * 44100));
        }
      } catch (const Refused&) {
        // Refused as the editor's checks refuse: nothing changed.
      }
      // About one round in three compares, so several changes usually pile up before the model has
      // to bring its layout up to date.
      if (below(3) == 0) {
        ASSERT_EQ(model.Layout(), FromScratch(model)) << "round " << round;
      }
    }
  }
}

TEST(DiscModelTest, ChoicesComeBackAsApplied) {
  DiscModel model;
  const std::vector<TitleId> ids = model.Insert(0, Sources(0, 2));
  // A copy of the model's own choices is edited, so the sources still match its titles, as
  // ApplyChoices demands.
  DiscChoices choices = model.Choices();
  choices.Titles[0].Text = Text("Eins", "Band", "Gruß");
  choices.Titles[1].GainDb = -2.5;
  choices.Titles[1].PauseSectors = 0;
  choices.Text = Text("Platte");
  choices.DefaultPause = Pause::None;
  choices.MatchLoudness = true;
  choices.TargetLufs = -18;
  model.ApplyChoices(choices);
  EXPECT_EQ(model.Choices(), choices);
  EXPECT_EQ(model.Find(ids[0])->Choice.Text.Message, "Gruß");

  // Choices of other titles, or out of range, are refused whole.
  DiscChoices other = choices;
  // The wrong source sits in the second title and comes with a new disc text that would be fine by
  // itself: a model that applied fields while checking would keep part of it.
  other.Titles[1].Source.Path = "/music/else.wav";
  other.Text.Title = "Andere";
  EXPECT_THROW(model.ApplyChoices(other), std::invalid_argument);
  DiscChoices loud = choices;
  // Just past the limit, again beside a valid change, here of the disc's pause.
  loud.Titles[0].GainDb = kMaxGainDb + 1;
  loud.DefaultPause = Pause::TwoSeconds;
  EXPECT_THROW(model.ApplyChoices(loud), std::invalid_argument);
  // One comparison covers both refusals, since it would show a leftover of either.
  EXPECT_EQ(model.Choices(), choices);
}

}  // namespace
}  // namespace disc

namespace disc {
namespace {

// Marks, index points and lengths below are counted in sample frames: 20 * kModelSecond is
// 882,000.
constexpr std::int64_t kModelSecond = 44100;

// One recording of a minute, split by marks into tracks and back.
class DiscModelSplitTest : public ::testing::Test {
 protected:
  // The facts must come before any split, which is refused while the length is unknown. The
  // listener comes last, so heard_ starts empty.
  void SetUp() override {
    id_ = model_.Insert(0, {Source(1)})[0];
    model_.SetFacts(id_, Known(60 * kModelSecond));
    model_.Listen([this](const DiscChange& change) { heard_.push_back(change.What); });
  }
  std::vector<TitleSource> Ranges() const {
    std::vector<TitleSource> ranges;
    for (std::size_t i = 0; i < model_.Count(); ++i) ranges.push_back(model_.At(i).Choice.Source);
    return ranges;
  }
  DiscModel model_;
  TitleId id_ = 0;
  std::vector<DiscChange::Kind> heard_;
};

TEST_F(DiscModelSplitTest, MarksSplitMoveAndJoinRangesOfTheSameFile) {
  using Kind = DiscChange::Kind;
  // Index points count from the start of their title, not of the file; the two agree here only
  // while the title is the whole file.
  model_.SetIndexes(id_, {30 * kModelSecond});
  model_.SetIsrc(id_, "DE-A12-24-00001");
  heard_.clear();
  // The first piece is cut to 0 to 20 s and announced as Source, then the rest is inserted behind
  // it. The index at 30 s falls into the rest and becomes 30 - 20 = 10 s there.
  const TitleId second = model_.Split(id_, 20 * kModelSecond);
  EXPECT_EQ(heard_, (std::vector<Kind>{Kind::Source, Kind::Inserted}));
  // The mark counts from the start of the second piece, so it lies at 20 + 20 = 40 s in the file.
  // The last piece keeps length 0, up to the file's end.
  const TitleId third = model_.Split(second, 20 * kModelSecond);
  const std::string path = Source(1).Path;
  EXPECT_EQ(Ranges(), (std::vector<TitleSource>{{path, 0, 20 * kModelSecond},
                                                {path, 20 * kModelSecond, 20 * kModelSecond},
                                                {path, 40 * kModelSecond, 0}}));
  // The new pieces follow gapless, the index point went with its piece,
  // the ISRC stays with the first; the facts are the file's.
  const DiscTitleChoice& middle = model_.Find(second)->Choice;
  EXPECT_EQ(middle.PauseSectors, 0);
  EXPECT_EQ(middle.Indexes, (std::vector<std::int64_t>{10 * kModelSecond}));
  EXPECT_EQ(middle.Isrc, "");
  // Stored without the hyphens it was given with.
  EXPECT_EQ(model_.Find(id_)->Choice.Isrc, "DEA122400001");
  EXPECT_EQ(model_.LengthOf(third), 20 * kModelSecond);
  // True where the next title goes on in the same file right where this one ends; the last piece
  // has none after it.
  EXPECT_TRUE(model_.Adjacent(id_));
  EXPECT_FALSE(model_.Adjacent(third));

  // A mark moved: the piece before ends there, the index stays in the file.
  heard_.clear();
  // Unlike Split, this takes a position in the file. The second piece now runs from 25 s to its
  // old end at 40 s, so 15 s are left, and the index at 30 s in the file becomes 5 s in the piece.
  model_.MoveMark(second, 25 * kModelSecond);
  EXPECT_EQ(heard_, (std::vector<Kind>{Kind::Source, Kind::Source}));
  EXPECT_EQ(Ranges()[0], (TitleSource{path, 0, 25 * kModelSecond}));
  EXPECT_EQ(Ranges()[1], (TitleSource{path, 25 * kModelSecond, 15 * kModelSecond}));
  EXPECT_EQ(model_.Find(second)->Choice.Indexes, (std::vector<std::int64_t>{5 * kModelSecond}));

  heard_.clear();
  // Joins a piece with the one after it, so the second takes in the third and then the first takes
  // in both.
  model_.Join(second);
  EXPECT_EQ(heard_, (std::vector<Kind>{Kind::Source, Kind::Removed}));
  model_.Join(id_);
  ASSERT_EQ(model_.Count(), 1u);
  // Equal to the source as inserted, so the joined length is 0 again and not a written-out 60 s.
  // The index is back at 25 + 5 = 30 s.
  EXPECT_EQ(model_.At(0).Choice.Source, Source(1));
  EXPECT_EQ(model_.At(0).Choice.Indexes, (std::vector<std::int64_t>{30 * kModelSecond}));
}

TEST_F(DiscModelSplitTest, BadInputIsRefusedInGermanAndChangesNothing) {
  // Two pieces of 30 s each; the index set next, at 10 s in the second, lies at 40 s in the file.
  const TitleId second = model_.Split(id_, 30 * kModelSecond);
  model_.SetIndexes(second, {10 * kModelSecond});
  // Another file right behind the second piece, so neither MoveMark nor Join finds a neighbour
  // from the same recording there.
  const TitleId other = model_.Insert(2, {Source(2)})[0];
  const TitleId unread = model_.Insert(3, {Source(3)})[0];
  // Where two rules are broken the message tells which is checked first: a mark at 57 s passes the
  // index at 40 s too, but the 3 s left over are what is reported. At 41 s the piece keeps 19 s
  // and only the index stands in the way. An index at 30 s is already past a piece of 30 s. The
  // ISRC has 11 characters instead of 12, and the EAN's check digit would have to be 1.
  const struct {
    const char* name;
    std::function<void()> change;
    const char* message;
  } cases[] = {
      {"mark past the end", [&] { model_.Split(second, 31 * kModelSecond); },
       "liegt nicht im Titel"},
      {"marks closer than 4 s", [&] { model_.Split(id_, 27 * kModelSecond); },
       "weniger als 4 Sekunden"},
      {"mark near the start", [&] { model_.Split(id_, 3 * kModelSecond); },
       "weniger als 4 Sekunden"},
      {"mark on an index", [&] { model_.Split(second, 10 * kModelSecond + 100); }, "Indexpunkt"},
      {"length not known", [&] { model_.Split(unread, kModelSecond); }, "noch nicht gelesen"},
      {"mark moved too close", [&] { model_.MoveMark(second, 57 * kModelSecond); }, "4 Sekunden"},
      {"mark moved past the index", [&] { model_.MoveMark(second, 41 * kModelSecond); },
       "Indexpunkt"},
      {"no piece before", [&] { model_.MoveMark(other, 0); }, "kein Stück derselben Aufnahme"},
      {"join another file", [&] { model_.Join(second); }, "kein anschließendes Stück"},
      {"isrc", [&] { model_.SetIsrc(id_, "DE-A12-24-0001"); }, "ist kein ISRC"},
      {"ean", [&] { model_.SetCatalogue("4006381333932"); }, "falsche Prüfziffer"},
      {"pause", [&] { model_.SetPauseBefore(second, kMaxPauseSectors + 1); }, "Eine Pause dauert"},
      {"index past the end", [&] { model_.SetIndexes(second, {30 * kModelSecond}); },
       "hinter dem Ende"},
  };
  const DiscChoices before = model_.Choices();
  heard_.clear();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.change();
      // Reached only if the change was accepted without a throw.
      ADD_FAILURE() << "taken";
    } catch (const Refused& refused) {
      EXPECT_THAT(refused.what(), ::testing::HasSubstr(c.message));
    }
    // Checked after each case, as all of them share one model: a change that slipped through would
    // alter the ground for the next.
    EXPECT_EQ(model_.Choices(), before);
    EXPECT_TRUE(heard_.empty());
  }
}

}  // namespace
}  // namespace disc

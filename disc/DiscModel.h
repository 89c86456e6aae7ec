#pragma once
// The disc as the window edits it: its titles in order, each an object with
// an id of its own that stays while the title is on the disc, holding its
// source, what was learnt of its file (facts, levels) and what the user
// decided for it; and the disc's own choices. Every change is announced
// once to the listeners, after it is made. The layout is made from it, anew
// only from the first title a change touched. One thread at a time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "disc/Checks.h"
#include "disc/Disc.h"
#include "disc/Layout.h"
#include "disc/TitleFacts.h"
#include "levels/Levels.h"

namespace disc {

using TitleId = std::uint64_t;

struct ModelTitle {
  TitleId Id = 0;
  DiscTitleChoice Choice;  // its source among the user's decisions
  TitleFacts Facts;
  std::optional<levels::TTitleLevels> Levels;  // nullopt: not measured yet
};

struct DiscChange {
  enum class Kind {
    Inserted,  // Ids at First on
    Removed,   // Ids, which stood at First on
    Moved,     // Ids, from First on, now at To on
    Facts,     // of Ids[0], at First
    Levels,    // of Ids[0], at First
    Choice,    // of Ids[0], at First: its CD-TEXT, gain, pause, ISRC, pre-emphasis,
               // pregaps or index points
    Source,    // of Ids[0], at First: its range of the file (split, mark moved,
               // joined); its facts stay, its levels are the file's until measured anew
    Disc,      // the disc's own choices
  };
  Kind What = Kind::Disc;
  std::size_t First = 0;
  std::size_t To = 0;
  std::vector<TitleId> Ids;
};

class DiscModel {
 public:
  using Listener = std::function<void(const DiscChange&)>;

  DiscModel() = default;
  DiscModel(const DiscModel&) = delete;
  DiscModel& operator=(const DiscModel&) = delete;

  // Returns a key for Unlisten. Listeners must not change the model.
  int Listen(Listener listener);
  void Unlisten(int key);

  std::size_t Count() const { return order_.size(); }
  const ModelTitle& At(std::size_t index) const { return order_.at(index)->Title; }
  // Null for an id not on the disc (any more).
  const ModelTitle* Find(TitleId id) const;
  std::optional<std::size_t> IndexOf(TitleId id) const;
  // Titles whose facts are still being read; titles refused that not even
  // the export can convert. Kept as changes come: no pass over the disc.
  std::size_t PendingCount() const { return pending_; }
  std::size_t RefusedCount() const { return refused_; }

  // Titles of these sources at `at` (at most Count()); returns their ids.
  std::vector<TitleId> Insert(std::size_t at, const std::vector<TitleSource>& sources);
  void Remove(std::size_t first, std::size_t count);
  // count titles from first on to stand at `to` on, counted after the move.
  void Move(std::size_t first, std::size_t count, std::size_t to);

  // For an id on the disc; others are ignored (a result for a title
  // removed meanwhile).
  void SetFacts(TitleId id, const TitleFacts& facts);
  void SetLevels(TitleId id, const levels::TTitleLevels& levels);
  void SetText(TitleId id, const CdTextFields& text);

  // The checked choices (disc/Checks.h): a refusal raises Refused with the
  // German message and changes nothing. Positions are frames of the title
  // at its file's rate (TitleSource); checked against its length once its
  // facts are known. Each change is announced as Choice.
  // Within ±kMaxGainDb.
  void SetGain(TitleId id, double gainDb);
  // nullopt (the disc's pause) or 0 to kMaxPauseSectors; the first
  // track's is the disc's lead-in whatever it says.
  void SetPauseBefore(TitleId id, std::optional<std::int64_t> sectors);
  // As written (IsrcOf: "DE-A12-24-00001" or "DEA122400001"); empty clears.
  void SetIsrc(TitleId id, std::string_view written);
  void SetPreEmphasis(TitleId id, bool on);
  // Its first frames before INDEX 01; on the first title a hidden track.
  void SetPregap(TitleId id, std::int64_t frames);
  // Its last frames, which open the next track as its pregap.
  void SetNextPregap(TitleId id, std::int64_t frames);
  // INDEX 02 on, ascending (DiscTitleChoice::Indexes).
  void SetIndexes(TitleId id, std::vector<std::int64_t> frames);
  // All of a title's choices at once, as an undo brings them back; its
  // Source may be another range of its own file, not another file
  // (announced as Source when the range changed, else as Choice).
  void SetChoice(TitleId id, const DiscTitleChoice& choice);
  // Its frames at its file's rate; nullopt while not known (or no title).
  std::optional<std::int64_t> LengthOf(TitleId id) const;

  // One recording as several tracks: ranges of the same file, gapless
  // (pause 0) between them, so the disc holds it unchanged end to end.
  // Each piece lasts at least 4 s of its own audio (past its pregap, before
  // the next one's); refused else, and for a title whose length is not
  // known yet, or a mark within a sector of an index point.
  //
  // Splits title id at `at` (frames of the title) into id, now ending
  // there, and a new title right after it from there to id's old end; the
  // new one gets pause 0, id's gain, pre-emphasis, performer, facts and
  // NextPregapFrames and the index points past `at` (id keeps those
  // before). Announces Source for id, then Inserted; returns the new id.
  TitleId Split(TitleId id, std::int64_t at);
  // Whether title id and the one after it are adjacent pieces of one file
  // (the second begins where the first ends).
  bool Adjacent(TitleId id) const;
  // The mark that begins title id, a piece adjacent to the title before,
  // moves to firstFrame of the file: the title before ends there, id
  // begins there (its end stays; its index points stay where they are in
  // the file). Announces Source for both.
  void MoveMark(TitleId id, std::int64_t firstFrame);
  // Title id and the adjacent piece after it become one: id's choices,
  // the other's index points and NextPregapFrames; the other is removed.
  // Announces Source for id, then Removed.
  void Join(TitleId id);

  const CdTextFields& DiscText() const { return text_; }
  Pause DefaultPause() const { return pause_; }
  bool MatchLoudness() const { return matchLoudness_; }
  std::optional<double> TargetLufs() const { return targetLufs_; }
  void SetDiscText(const CdTextFields& text);
  void SetDefaultPause(Pause pause);
  void SetLoudness(bool match, std::optional<double> targetLufs);
  // As written (CatalogueOf, EAN-13 check digit checked); empty clears.
  void SetCatalogue(std::string_view written);
  const std::string& Catalogue() const { return catalogue_; }

  // What the user decided, as a project keeps it and the export takes it.
  DiscChoices Choices() const;
  // Takes every choice of `choices` but the titles' sources: the titles
  // must be these sources in this order already (std::invalid_argument
  // else, Refused for a choice refused, and nothing changes).
  void ApplyChoices(const DiscChoices& choices);

  // Made anew from the first title changed since the last call.
  const DiscLayout& Layout();
  // The layout as the last call made it, whatever changed since.
  const DiscLayout& LastLayout() const { return layout_; }
  // Whether Layout() would give LastLayout() as it is: nothing that moves a
  // track changed since (a change of CD-TEXT or an ISRC moves none).
  bool LayoutCurrent() const {
    return layOutFrom_ >= order_.size() && layout_.Tracks.size() == order_.size();
  }

 private:
  struct Slot {
    ModelTitle Title;
    // Right in the first indexedUpTo_ slots; a new slot's lies past them.
    std::size_t Index = static_cast<std::size_t>(-1);
  };

  Slot* FindSlot(TitleId id) const;
  std::size_t IndexOfSlot(Slot& slot) const;
  void Touched(std::size_t from);
  void Announce(const DiscChange& change);
  void Announce(DiscChange::Kind what, Slot& slot);
  void Count(const TitleFacts& facts, int sign);
  Slot& Checked(TitleId id, const DiscTitleChoice& choice) const;
  // Takes choice for the slot (checked before) and announces what changed.
  void Put(Slot& slot, const DiscTitleChoice& choice);
  Slot& NextOf(TitleId id, const char* refusal) const;
  template <typename Change>
  void SetField(TitleId id, Change change);

  std::vector<std::unique_ptr<Slot>> order_;
  std::unordered_map<TitleId, Slot*> byId_;
  mutable std::size_t indexedUpTo_ = 0;
  TitleId nextId_ = 1;
  std::size_t pending_ = 0;
  std::size_t refused_ = 0;
  CdTextFields text_;
  Pause pause_ = Pause::TwoSeconds;
  bool matchLoudness_ = false;
  std::optional<double> targetLufs_;
  std::string catalogue_;
  std::vector<DiscTitle> laidOut_;  // as of the last layout, by index
  DiscLayout layout_;
  std::size_t layOutFrom_ = 0;  // the first title changed since
  std::vector<std::pair<int, Listener>> listeners_;
  int nextKey_ = 1;
};

// The disc's choices, as the export and a project take them.
inline DiscChoices ChoicesOf(const DiscModel& model) { return model.Choices(); }

}  // namespace disc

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
#include <unordered_map>
#include <vector>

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
    Choice,    // of Ids[0], at First: its CD-TEXT, gain or pause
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
  // Within ±kMaxGainDb and [0, kMaxPauseSectors]; std::invalid_argument else.
  void SetGain(TitleId id, double gainDb);
  void SetPauseBefore(TitleId id, std::optional<std::int64_t> sectors);

  const CdTextFields& DiscText() const { return text_; }
  Pause DefaultPause() const { return pause_; }
  bool MatchLoudness() const { return matchLoudness_; }
  std::optional<double> TargetLufs() const { return targetLufs_; }
  void SetDiscText(const CdTextFields& text);
  void SetDefaultPause(Pause pause);
  void SetLoudness(bool match, std::optional<double> targetLufs);

  // What the user decided, as a project keeps it and the export takes it.
  DiscChoices Choices() const;
  // Takes every choice of `choices` but the titles' sources: the titles
  // must be these sources in this order already (std::invalid_argument
  // else, and nothing changes).
  void ApplyChoices(const DiscChoices& choices);

  // Made anew from the first title changed since the last call.
  const DiscLayout& Layout();
  // The layout as the last call made it, whatever changed since.
  const DiscLayout& LastLayout() const { return layout_; }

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
  std::vector<DiscTitle> laidOut_;  // as of the last layout, by index
  DiscLayout layout_;
  std::size_t layOutFrom_ = 0;  // the first title changed since
  std::vector<std::pair<int, Listener>> listeners_;
  int nextKey_ = 1;
};

// The disc's choices, as the export and a project take them.
inline DiscChoices ChoicesOf(const DiscModel& model) { return model.Choices(); }

}  // namespace disc

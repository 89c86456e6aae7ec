/*
 * Keeps the titles in order_, which owns them, and finds them by id through byId_. Each change
 * updates the data and the counts first, lowers the marks from which indexes and layout are out of
 * date, and then tells the listeners. Indexes and layout are brought up to date only when asked
 * for, from those marks on. The setters do nothing for an unknown id, and those for choices also
 * stay silent when the value is the same.
 */
#include "disc/DiscModel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace disc {

int DiscModel::Listen(Listener listener) {
  // Keys only count up, so a key given back through Unlisten is not handed out again.
  listeners_.emplace_back(nextKey_, std::move(listener));
  return nextKey_++;
}

void DiscModel::Unlisten(int key) {
  std::erase_if(listeners_, [key](const auto& listener) { return listener.first == key; });
}

void DiscModel::Announce(const DiscChange& change) {
  // Runs over listeners_ itself: a listener that calls Listen or Unlisten from here would change
  // the vector under the loop.
  for (const auto& [key, listener] : listeners_) listener(change);
}

void DiscModel::Announce(DiscChange::Kind what, Slot& slot) {
  DiscChange change;
  change.What = what;
  change.First = change.To = IndexOfSlot(slot);
  change.Ids = {slot.Title.Id};
  Announce(change);
}

DiscModel::Slot* DiscModel::FindSlot(TitleId id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : found->second;
}

const ModelTitle* DiscModel::Find(TitleId id) const {
  const Slot* slot = FindSlot(id);
  return slot ? &slot->Title : nullptr;
}

// Titles are numbered again lazily from the first place a change moved:
// appending to a long list, then asking for the new titles, costs nothing
// per title already there.
std::size_t DiscModel::IndexOfSlot(Slot& slot) const {
  // An index below the mark is right. After a change at place 2, the slots from there on hold old
  // numbers of 2 or more, or the -1 of a new slot, which is the largest value, so none of them
  // passes this test.
  if (slot.Index < indexedUpTo_) return slot.Index;
  for (; indexedUpTo_ < order_.size(); ++indexedUpTo_) order_[indexedUpTo_]->Index = indexedUpTo_;
  return slot.Index;
}

std::optional<std::size_t> DiscModel::IndexOf(TitleId id) const {
  Slot* slot = FindSlot(id);
  if (!slot) return std::nullopt;
  return IndexOfSlot(*slot);
}

// Each title's facts are counted once with 1 and taken out with -1 before they are replaced or the
// title goes. The counters are unsigned; adding -1 wraps round to the right value as long as the
// two calls see the same facts.
void DiscModel::Count(const TitleFacts& facts, int sign) {
  if (facts.State == TitleFacts::Reading::Pending) pending_ += sign;
  if (facts.State == TitleFacts::Reading::Refused && !facts.ExportOnly) refused_ += sign;
}

// The marks are only ever lowered here. IndexOfSlot and Layout raise them again when they have
// caught up.
void DiscModel::Touched(std::size_t from) {
  layOutFrom_ = std::min(layOutFrom_, from);
  indexedUpTo_ = std::min(indexedUpTo_, from);
}

std::vector<TitleId> DiscModel::Insert(std::size_t at, const std::vector<TitleSource>& sources) {
  // at equal to the number of titles appends.
  if (at > order_.size()) throw std::out_of_range("disc::DiscModel::Insert: past the end");
  std::vector<std::unique_ptr<Slot>> slots;
  slots.reserve(sources.size());
  DiscChange change{DiscChange::Kind::Inserted, at, at, {}};
  change.Ids.reserve(sources.size());
  for (const TitleSource& source : sources) {
    auto slot = std::make_unique<Slot>();
    slot->Title.Id = nextId_++;
    slot->Title.Choice.Source = source;
    change.Ids.push_back(slot->Title.Id);
    slots.push_back(std::move(slot));
  }
  // No reserve: growing by a few titles a turn, it would rehash every time.
  for (const auto& slot : slots) {
    // The map holds plain pointers. They stay good when order_ grows or is rearranged, since the
    // slots lie on the heap and only their owners move.
    byId_.emplace(slot->Title.Id, slot.get());
    Count(slot->Title.Facts, 1);
  }
  order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(at),
                std::make_move_iterator(slots.begin()), std::make_move_iterator(slots.end()));
  Touched(at);
  Announce(change);
  return change.Ids;
}

void DiscModel::Remove(std::size_t first, std::size_t count) {
  // Compared by subtraction, as first + count could overflow and slip through.
  if (first > order_.size() || count > order_.size() - first)
    throw std::out_of_range("disc::DiscModel::Remove: past the end");
  if (count == 0) return;
  const auto begin = order_.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = begin + static_cast<std::ptrdiff_t>(count);
  DiscChange change{DiscChange::Kind::Removed, first, first, {}};
  change.Ids.reserve(count);
  // The ids are gathered and the counts corrected before the erase below destroys the slots.
  for (auto slot = begin; slot != end; ++slot) {
    change.Ids.push_back((*slot)->Title.Id);
    byId_.erase((*slot)->Title.Id);
    Count((*slot)->Title.Facts, -1);
  }
  order_.erase(begin, end);
  Touched(first);
  Announce(change);
}

void DiscModel::Move(std::size_t first, std::size_t count, std::size_t to) {
  const std::size_t size = order_.size();
  if (first > size || count > size - first || to > size - count)
    throw std::out_of_range("disc::DiscModel::Move: past the end");
  if (count == 0 || to == first) return;
  const auto at = [this](std::size_t index) {
    return order_.begin() + static_cast<std::ptrdiff_t>(index);
  };
  // Both cases swap the block with the titles it passes over. Of A B C D E, Move(1, 2, 3) rotates
  // B C D E into D E B C, which gives A D E B C: B now stands at 3.
  if (to < first) {
    std::rotate(at(to), at(first), at(first + count));
  } else {
    std::rotate(at(first), at(first + count), at(to + count));
  }
  DiscChange change{DiscChange::Kind::Moved, first, to, {}};
  for (std::size_t i = to; i < to + count; ++i) change.Ids.push_back(order_[i]->Title.Id);
  // Titles before the lower of the two places kept their index and their start.
  Touched(std::min(first, to));
  Announce(change);
}

void DiscModel::SetFacts(TitleId id, const TitleFacts& facts) {
  Slot* slot = FindSlot(id);
  if (!slot) return;
  Count(slot->Title.Facts, -1);
  slot->Title.Facts = facts;
  Count(facts, 1);
  // New facts can change the title's length and so the start of those after it. No title moved, so
  // the indexes stay valid and Touched would lower too much.
  layOutFrom_ = std::min(layOutFrom_, IndexOfSlot(*slot));
  Announce(DiscChange::Kind::Facts, *slot);
}

void DiscModel::SetLevels(TitleId id, const levels::TTitleLevels& levels) {
  Slot* slot = FindSlot(id);
  if (!slot) return;
  // Levels have no part in the layout, so no mark is lowered.
  slot->Title.Levels = levels;
  Announce(DiscChange::Kind::Levels, *slot);
}

void DiscModel::SetText(TitleId id, const CdTextFields& text) {
  Slot* slot = FindSlot(id);
  if (!slot || slot->Title.Choice.Text == text) return;
  slot->Title.Choice.Text = text;
  Announce(DiscChange::Kind::Choice, *slot);
}

void DiscModel::SetGain(TitleId id, double gainDb) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(std::abs(gainDb) <= kMaxGainDb))
    throw std::invalid_argument("disc::DiscModel::SetGain: out of range");
  Slot* slot = FindSlot(id);
  if (!slot || slot->Title.Choice.GainDb == gainDb) return;
  slot->Title.Choice.GainDb = gainDb;
  Announce(DiscChange::Kind::Choice, *slot);
}

void DiscModel::SetPauseBefore(TitleId id, std::optional<std::int64_t> sectors) {
  if (sectors && (*sectors < 0 || *sectors > kMaxPauseSectors))
    throw std::invalid_argument("disc::DiscModel::SetPauseBefore: out of range");
  Slot* slot = FindSlot(id);
  // No value and a value of 0 differ: the first follows the disc's pause, the second asks for
  // none.
  if (!slot || slot->Title.Choice.PauseSectors == sectors) return;
  slot->Title.Choice.PauseSectors = sectors;
  Announce(DiscChange::Kind::Choice, *slot);
}

void DiscModel::SetDiscText(const CdTextFields& text) {
  if (text == text_) return;
  text_ = text;
  Announce({DiscChange::Kind::Disc, 0, 0, {}});
}

void DiscModel::SetDefaultPause(Pause pause) {
  if (pause == pause_) return;
  pause_ = pause;
  // The pause goes into the whole layout, so it is made again from the first track; the order and
  // its indexes are untouched.
  layOutFrom_ = 0;
  Announce({DiscChange::Kind::Disc, 0, 0, {}});
}

void DiscModel::SetLoudness(bool match, std::optional<double> targetLufs) {
  if (targetLufs && !(*targetLufs >= kMinTargetLufs && *targetLufs <= kMaxTargetLufs))
    throw std::invalid_argument("disc::DiscModel::SetLoudness: target out of range");
  if (match == matchLoudness_ && targetLufs == targetLufs_) return;
  matchLoudness_ = match;
  targetLufs_ = targetLufs;
  Announce({DiscChange::Kind::Disc, 0, 0, {}});
}

DiscChoices DiscModel::Choices() const {
  DiscChoices choices;
  choices.Titles.reserve(order_.size());
  for (const auto& slot : order_) choices.Titles.push_back(slot->Title.Choice);
  choices.Text = text_;
  choices.DefaultPause = pause_;
  choices.MatchLoudness = matchLoudness_;
  choices.TargetLufs = targetLufs_;
  return choices;
}

void DiscModel::ApplyChoices(const DiscChoices& choices) {
  const bool same = choices.Titles.size() == order_.size() &&
                    std::equal(order_.begin(), order_.end(), choices.Titles.begin(),
                               [](const auto& slot, const DiscTitleChoice& title) {
                                 return slot->Title.Choice.Source == title.Source;
                               });
  if (!same) throw std::invalid_argument("disc::DiscModel::ApplyChoices: other titles");
  // All ranges are checked before the first setter runs. The setters throw for the same ranges,
  // and a throw halfway would leave some titles changed.
  for (const DiscTitleChoice& title : choices.Titles) {
    if (!(std::abs(title.GainDb) <= kMaxGainDb) ||
        (title.PauseSectors && (*title.PauseSectors < 0 || *title.PauseSectors > kMaxPauseSectors)))
      throw std::invalid_argument("disc::DiscModel::ApplyChoices: out of range");
  }
  if (choices.TargetLufs &&
      !(*choices.TargetLufs >= kMinTargetLufs && *choices.TargetLufs <= kMaxTargetLufs))
    throw std::invalid_argument("disc::DiscModel::ApplyChoices: target out of range");
  // Each setter that finds a difference announces it on its own, so a listener may see the disc
  // while it is only partly taken over.
  for (std::size_t i = 0; i < order_.size(); ++i) {
    const TitleId id = order_[i]->Title.Id;
    SetText(id, choices.Titles[i].Text);
    SetGain(id, choices.Titles[i].GainDb);
    SetPauseBefore(id, choices.Titles[i].PauseSectors);
  }
  SetDiscText(choices.Text);
  SetDefaultPause(choices.DefaultPause);
  SetLoudness(choices.MatchLoudness, choices.TargetLufs);
}

const DiscLayout& DiscModel::Layout() {
  const std::size_t count = order_.size();
  // The mark alone is not enough. With the last two of five titles removed, it stands at 3 and so
  // does the count, yet the layout still has five tracks.
  if (layOutFrom_ >= count && layout_.Tracks.size() == count) return layout_;
  const std::size_t from = std::min(layOutFrom_, count);
  laidOut_.resize(count);
  for (std::size_t i = from; i < count; ++i) laidOut_[i] = DiscTitleOf(order_[i]->Title.Facts);
  // Facts come from the reader, far below the layout's bound.
  LayOutFrom(laidOut_, pause_, layout_, from);
  layOutFrom_ = count;
  return layout_;
}

}  // namespace disc

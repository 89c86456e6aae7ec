/*
 * Holds the disc's titles and settings and tells listeners what changed. order_ owns the slots in
 * playing order and byId_ points at the same slots, so a slot's address survives inserting and
 * moving. Most edits copy a title's choice, change the copy, have Checked judge it and hand it to
 * Put, which stores and announces it; Split, MoveMark and Join do the same for neighbouring ranges
 * of one file. Two marks, layOutFrom_ and indexedUpTo_, say up to where layout and numbering still
 * hold: changes lower them, and Layout and IndexOfSlot redo only what lies behind. No lock is
 * taken here, so callers must keep to one thread at a time.
 */
#include "disc/DiscModel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "disc/TitleRange.h"

namespace disc {

int DiscModel::Listen(Listener listener) {
  listeners_.emplace_back(nextKey_, std::move(listener));
  return nextKey_++;
}

void DiscModel::Unlisten(int key) {
  std::erase_if(listeners_, [key](const auto& listener) { return listener.first == key; });
}

void DiscModel::Announce(const DiscChange& change) {
  // Listeners run at once, in the order they were added. None may call Listen or Unlisten from
  // inside its call, since the loop walks listeners_ itself.
  for (const auto& [key, listener] : listeners_) listener(change);
}

void DiscModel::Announce(DiscChange::Kind what, Slot& slot) {
  DiscChange change;
  change.What = what;
  change.First = change.To = IndexOfSlot(slot);
  change.Ids = {slot.Title.Id};
  Announce(change);
}

// The pointer holds until the title is removed; inserting or moving others does not disturb it.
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
  // An Index below indexedUpTo_ is trusted as it stands, so a slot not yet numbered must hold one
  // that is not below it. With 1000 numbered titles and 3 appended, the loop runs 3 times.
  if (slot.Index < indexedUpTo_) return slot.Index;
  for (; indexedUpTo_ < order_.size(); ++indexedUpTo_) order_[indexedUpTo_]->Index = indexedUpTo_;
  return slot.Index;
}

std::optional<std::size_t> DiscModel::IndexOf(TitleId id) const {
  Slot* slot = FindSlot(id);
  if (!slot) return std::nullopt;
  return IndexOfSlot(*slot);
}

// Keeps the pending and refused totals without walking the list. Facts that change or leave must
// be counted out with -1 as they were, then the new ones in with 1. A refused title that is
// ExportOnly is in neither total.
void DiscModel::Count(const TitleFacts& facts, int sign) {
  if (facts.State == TitleFacts::Reading::Pending) pending_ += sign;
  if (facts.State == TitleFacts::Reading::Refused && !facts.ExportOnly) refused_ += sign;
}

// For changes of order, where both numbering and layout fail from that place on. It must run
// before Announce, or a listener asking for a position would get the old one. Changes within a
// title lower layOutFrom_ alone.
void DiscModel::Touched(std::size_t from) {
  layOutFrom_ = std::min(layOutFrom_, from);
  indexedUpTo_ = std::min(indexedUpTo_, from);
}

std::vector<TitleId> DiscModel::Insert(std::size_t at, const std::vector<TitleSource>& sources) {
  if (at > order_.size()) throw std::out_of_range("disc::DiscModel::Insert: past the end");
  // The slots are built apart first, so running out of memory here leaves the list as it was, with
  // only some ids used up.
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
    // The raw pointer stays right when the unique_ptr moves into order_ below: the slot itself
    // does not move.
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
  // Subtracting instead of adding first and count keeps a huge count from wrapping round. With 5
  // titles, first 3 and count 2 just pass.
  if (first > order_.size() || count > order_.size() - first)
    throw std::out_of_range("disc::DiscModel::Remove: past the end");
  if (count == 0) return;
  const auto begin = order_.begin() + static_cast<std::ptrdiff_t>(first);
  const auto end = begin + static_cast<std::ptrdiff_t>(count);
  DiscChange change{DiscChange::Kind::Removed, first, first, {}};
  change.Ids.reserve(count);
  // Ids and facts have to be taken while the slots still live; the erase below destroys them.
  for (auto slot = begin; slot != end; ++slot) {
    change.Ids.push_back((*slot)->Title.Id);
    byId_.erase((*slot)->Title.Id);
    Count((*slot)->Title.Facts, -1);
  }
  order_.erase(begin, end);
  Touched(first);
  Announce(change);
}

// The place to is where the block's first title ends up, counted in the list after the move. A B C
// D E with first 1, count 2 and to 3 becomes A D E B C, and 3 is the greatest to allowed.
void DiscModel::Move(std::size_t first, std::size_t count, std::size_t to) {
  const std::size_t size = order_.size();
  if (first > size || count > size - first || to > size - count)
    throw std::out_of_range("disc::DiscModel::Move: past the end");
  if (count == 0 || to == first) return;
  const auto at = [this](std::size_t index) {
    return order_.begin() + static_cast<std::ptrdiff_t>(index);
  };
  if (to < first) {
    std::rotate(at(to), at(first), at(first + count));
  } else {
    std::rotate(at(first), at(first + count), at(to + count));
  }
  DiscChange change{DiscChange::Kind::Moved, first, to, {}};
  for (std::size_t i = to; i < to + count; ++i) change.Ids.push_back(order_[i]->Title.Id);
  Touched(std::min(first, to));
  Announce(change);
}

void DiscModel::SetFacts(TitleId id, const TitleFacts& facts) {
  Slot* slot = FindSlot(id);
  if (!slot) return;
  Count(slot->Title.Facts, -1);
  slot->Title.Facts = facts;
  Count(facts, 1);
  // New facts can change the title's length, and with it the place of every track behind it. The
  // numbering still holds, so Touched would undo too much.
  layOutFrom_ = std::min(layOutFrom_, IndexOfSlot(*slot));
  Announce(DiscChange::Kind::Facts, *slot);
}

void DiscModel::SetLevels(TitleId id, const levels::TTitleLevels& levels) {
  Slot* slot = FindSlot(id);
  if (!slot) return;
  // Levels play no part in the layout, so layOutFrom_ stays.
  slot->Title.Levels = levels;
  Announce(DiscChange::Kind::Levels, *slot);
}

void DiscModel::SetText(TitleId id, const CdTextFields& text) {
  Slot* slot = FindSlot(id);
  if (!slot || slot->Title.Choice.Text == text) return;
  slot->Title.Choice.Text = text;
  Announce(DiscChange::Kind::Choice, *slot);
}

// The length is worked out for the range the new choice names, not the one the title has now.
// Nothing is stored here, so a choice that fails leaves the title as it was.
DiscModel::Slot& DiscModel::Checked(TitleId id, const DiscTitleChoice& choice) const {
  Slot* slot = FindSlot(id);
  if (!slot) throw std::out_of_range("disc::DiscModel: no such title");
  const TitleFacts& facts = slot->Title.Facts;
  CheckTitleChoice(choice, FileRateOf(facts), TitleLengthOf(facts, choice.Source));
  return *slot;
}

void DiscModel::Put(Slot& slot, const DiscTitleChoice& choice) {
  // A reference into the slot, not a copy: both comparisons must be done before the assignment
  // below, or they would compare the new choice with itself.
  const DiscTitleChoice& was = slot.Title.Choice;
  if (was == choice) return;
  const bool source = !(was.Source == choice.Source);
  // CD-TEXT, gain, ISRC and pre-emphasis move no track.
  const bool moves = source || was.PauseSectors != choice.PauseSectors ||
                     was.PregapFrames != choice.PregapFrames ||
                     was.NextPregapFrames != choice.NextPregapFrames ||
                     was.Indexes != choice.Indexes;
  slot.Title.Choice = choice;
  if (moves) layOutFrom_ = std::min(layOutFrom_, IndexOfSlot(slot));
  Announce(source ? DiscChange::Kind::Source : DiscChange::Kind::Choice, slot);
}

// The setters of one field: a title removed meanwhile is passed over.
template <typename Change>
void DiscModel::SetField(TitleId id, Change change) {
  Slot* found = FindSlot(id);
  if (!found) return;
  // The change is made on a copy, so a throw from it or from Checked leaves the title untouched
  // and unannounced.
  DiscTitleChoice choice = found->Title.Choice;
  change(choice);
  Put(Checked(id, choice), choice);
}

void DiscModel::SetGain(TitleId id, double gainDb) {
  SetField(id, [&](DiscTitleChoice& choice) { choice.GainDb = gainDb; });
}

void DiscModel::SetPauseBefore(TitleId id, std::optional<std::int64_t> sectors) {
  SetField(id, [&](DiscTitleChoice& choice) { choice.PauseSectors = sectors; });
}

void DiscModel::SetIsrc(TitleId id, std::string_view written) {
  SetField(id, [&](DiscTitleChoice& choice) { choice.Isrc = IsrcOf(written); });
}

void DiscModel::SetPreEmphasis(TitleId id, bool on) {
  SetField(id, [&](DiscTitleChoice& choice) { choice.PreEmphasis = on; });
}

void DiscModel::SetPregap(TitleId id, std::int64_t frames) {
  SetField(id, [&](DiscTitleChoice& choice) { choice.PregapFrames = frames; });
}

void DiscModel::SetNextPregap(TitleId id, std::int64_t frames) {
  SetField(id, [&](DiscTitleChoice& choice) { choice.NextPregapFrames = frames; });
}

void DiscModel::SetIndexes(TitleId id, std::vector<std::int64_t> frames) {
  SetField(id, [&](DiscTitleChoice& choice) { choice.Indexes = std::move(frames); });
}

void DiscModel::SetChoice(TitleId id, const DiscTitleChoice& choice) {
  Slot* slot = FindSlot(id);
  if (!slot) return;
  // The range may change but not the path, because the slot keeps its Facts, which were read from
  // that file.
  if (choice.Source.Path != slot->Title.Choice.Source.Path)
    throw std::invalid_argument("disc::DiscModel::SetChoice: another file");
  Put(Checked(id, choice), choice);
}

// Nullopt means either that the title is gone or that its length is not known yet.
std::optional<std::int64_t> DiscModel::LengthOf(TitleId id) const {
  const Slot* slot = FindSlot(id);
  if (!slot) return std::nullopt;
  return TitleLengthOf(slot->Title.Facts, slot->Title.Choice.Source);
}

namespace {

// A piece's own audio: past its pregap, before the next track's.
void CheckPiece(const DiscTitleChoice& piece, std::int64_t length, std::uint32_t rate,
                std::int64_t mark) {
  // Only the piece's own audio counts: 10 s with a pregap of 3 s and 4 s given to the next track
  // leave 3 s, which is refused. The mark serves the message alone.
  if (length - piece.PregapFrames - piece.NextPregapFrames < MinTrackFramesAt(rate)) {
    throw Refused("Die Marke bei " + FramesText(mark, rate) +
                  " liegt weniger als 4 Sekunden neben einer anderen Marke oder dem Rand der "
                  "Aufnahme; ein Track dauert mindestens 4 Sekunden");
  }
}

}  // namespace

// Cuts a title in two at a frame of the title and returns the new second piece's id, or 0 if the
// title is gone. Every check comes before the first change, so a refusal leaves the model as it
// was.
TitleId DiscModel::Split(TitleId id, std::int64_t at) {
  Slot* slot = FindSlot(id);
  if (!slot) return 0;
  const DiscTitleChoice& whole = slot->Title.Choice;
  const TitleFacts& facts = slot->Title.Facts;
  const std::optional<std::int64_t> length = TitleLengthOf(facts, whole.Source);
  if (!length) throw Refused("Der Titel ist noch nicht gelesen; seine Länge ist nicht bekannt");
  const std::uint32_t rate = FileRateOf(facts);
  if (at <= 0 || at >= *length) {
    throw Refused("Die Marke bei " + FramesText(at, rate) + " liegt nicht im Titel (0:00,000 bis " +
                  FramesText(*length, rate) + ")");
  }
  for (const std::int64_t index : whole.Indexes) {
    // The mark becomes the second piece's INDEX 01, and an index must keep a sector's distance
    // from that. An index exactly on the mark is refused as well.
    if (std::abs(index - at) < SectorFramesAt(rate)) {
      throw Refused("Die Marke bei " + FramesText(at, rate) +
                    " liegt weniger als einen Sektor neben dem Indexpunkt bei " +
                    FramesText(index, rate));
    }
  }
  DiscTitleChoice first = whole;
  first.Source.Frames = at;
  // The end of the audio goes to the second piece, and with it the frames lent to the track after;
  // the first piece lends none.
  first.NextPregapFrames = 0;
  DiscTitleChoice second;
  // First 1000 and Frames 5000 cut at 2000 give 1000 with 2000 frames and 3000 with 3000. A range
  // open to the file's end stays open, as 0.
  second.Source = {whole.Source.Path, whole.Source.First + at,
                   whole.Source.Frames == 0 ? 0 : whole.Source.Frames - at};
  // An explicit 0, since nullopt would take the disc's pause and put silence into a recording that
  // runs on.
  second.PauseSectors = 0;
  second.GainDb = whole.GainDb;
  second.PreEmphasis = whole.PreEmphasis;
  second.Text.Performer = whole.Text.Performer;
  second.NextPregapFrames = whole.NextPregapFrames;
  // Indexes count from their own piece's start: cut at 4000, an index at 6000 becomes 2000 in the
  // second piece, while one at 3000 stays as it is.
  first.Indexes.clear();
  for (const std::int64_t index : whole.Indexes)
    (index < at ? first.Indexes : second.Indexes).push_back(index < at ? index : index - at);
  CheckPiece(first, at, rate, at);
  CheckPiece(second, *length - at, rate, at);
  CheckTitleChoice(first, rate, at);
  CheckTitleChoice(second, rate, *length - at);

  auto added = std::make_unique<Slot>();
  added->Title.Id = nextId_++;
  added->Title.Choice = std::move(second);
  // Both pieces lie in the same file, so its facts hold for the new one too. Levels are not
  // copied: they were measured over the whole range.
  added->Title.Facts = facts;
  const TitleId newId = added->Title.Id;
  const std::size_t at_index = IndexOfSlot(*slot) + 1;
  // Announces the shortened title before its second piece is in the list, so listeners briefly see
  // the rest missing. From here on, whole names the shortened choice.
  Put(*slot, first);
  byId_.emplace(newId, added.get());
  Count(added->Title.Facts, 1);
  order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(at_index), std::move(added));
  Touched(at_index - 1);
  Announce({DiscChange::Kind::Inserted, at_index, at_index, {newId}});
  return newId;
}

// True when the next title carries on in the same file at the very frame where this one stops. A
// range with Frames 0 runs to the file's end, so nothing can follow it.
bool DiscModel::Adjacent(TitleId id) const {
  Slot* slot = FindSlot(id);
  if (!slot) return false;
  const std::size_t index = IndexOfSlot(*slot);
  if (index + 1 >= order_.size()) return false;
  const TitleSource& first = slot->Title.Choice.Source;
  const TitleSource& second = order_[index + 1]->Title.Choice.Source;
  return first.Path == second.Path && first.Frames > 0 &&
         second.First == first.First + first.Frames;
}

DiscModel::Slot& DiscModel::NextOf(TitleId id, const char* refusal) const {
  if (!Adjacent(id)) throw Refused(refusal);
  // Adjacent has already shown that the title exists and has one after it, so neither the
  // dereference nor the + 1 can miss.
  return *order_[IndexOfSlot(*FindSlot(id)) + 1];
}

// Shifts the border between a title and the piece before it. Unlike the mark in Split, firstFrame
// counts from the start of the file, not of the title.
void DiscModel::MoveMark(TitleId id, std::int64_t firstFrame) {
  Slot* slot = FindSlot(id);
  if (!slot) return;
  const std::size_t index = IndexOfSlot(*slot);
  const char* const refusal =
      "Vor diesem Titel steht kein Stück derselben Aufnahme: seine Marke lässt sich nicht "
      "verschieben";
  if (index == 0) throw Refused(refusal);
  Slot& before = *order_[index - 1];
  // Called for its refusal only; the slot it returns is this title's own.
  NextOf(before.Title.Id, refusal);
  const TitleFacts& facts = slot->Title.Facts;
  const std::uint32_t rate = FileRateOf(facts);
  const std::optional<std::int64_t> length = TitleLengthOf(facts, slot->Title.Choice.Source);
  if (!length) throw Refused("Der Titel ist noch nicht gelesen; seine Länge ist nicht bekannt");
  DiscTitleChoice first = before.Title.Choice;
  DiscTitleChoice second = slot->Title.Choice;
  // The second piece's end in the file stays where it is; only its start moves.
  const std::int64_t end = second.Source.First + *length;
  if (firstFrame <= first.Source.First || firstFrame >= end) {
    throw Refused("Die Marke bei " + FramesText(firstFrame - first.Source.First, rate) +
                  " liegt nicht zwischen den Marken davor und danach");
  }
  const std::int64_t shift = firstFrame - second.Source.First;
  first.Source.Frames = firstFrame - first.Source.First;
  second.Source.First = firstFrame;
  if (second.Source.Frames != 0) second.Source.Frames -= shift;
  // Keeps each index on the same frame of the file: with the start moved from 1000 to 1200, an
  // index at 500 becomes 300, still frame 1500.
  for (std::int64_t& point : second.Indexes) point -= shift;
  CheckPiece(first, first.Source.Frames, rate, first.Source.Frames);
  CheckPiece(second, end - firstFrame, rate, first.Source.Frames);
  CheckTitleChoice(first, rate, first.Source.Frames);
  CheckTitleChoice(second, rate, end - firstFrame);
  // Both pieces are checked before either is stored. Listeners hear of two changes, and during the
  // first the two ranges may overlap or leave a gap. If the mark has not moved, Put announces
  // nothing.
  Put(before, first);
  Put(*slot, second);
}

// Undoes a cut: the title takes over the range, the indexes and the lent end frames of the one
// after it, and keeps its own text, gain, ISRC and pause.
void DiscModel::Join(TitleId id) {
  Slot* slot = FindSlot(id);
  if (!slot) return;
  Slot& next = NextOf(id, "Der Titel danach ist kein anschließendes Stück derselben Aufnahme");
  const DiscTitleChoice& after = next.Title.Choice;
  DiscTitleChoice joined = slot->Title.Choice;
  const std::int64_t at = joined.Source.Frames;
  // 2000 frames joined with 3000 give 5000, and an index at 500 of the second piece becomes 2500.
  // If the second ran to the file's end, so does the joined title.
  joined.Source.Frames = after.Source.Frames == 0 ? 0 : at + after.Source.Frames;
  joined.NextPregapFrames = after.NextPregapFrames;
  for (const std::int64_t index : after.Indexes) joined.Indexes.push_back(at + index);
  const TitleFacts& facts = slot->Title.Facts;
  CheckTitleChoice(joined, FileRateOf(facts), TitleLengthOf(facts, joined.Source));
  const std::size_t index = IndexOfSlot(*slot);
  Put(*slot, joined);
  // Comes last because after refers into the slot destroyed here.
  Remove(index + 1, 1);
}

void DiscModel::SetDiscText(const CdTextFields& text) {
  if (text == text_) return;
  text_ = text;
  Announce({DiscChange::Kind::Disc, 0, 0, {}});
}

void DiscModel::SetCatalogue(std::string_view written) {
  std::string catalogue = CatalogueOf(written);
  // Compared in the form CatalogueOf returns, so another spelling of the same number announces
  // nothing.
  if (catalogue == catalogue_) return;
  catalogue_ = std::move(catalogue);
  Announce({DiscChange::Kind::Disc, 0, 0, {}});
}

void DiscModel::SetDefaultPause(Pause pause) {
  if (pause == pause_) return;
  pause_ = pause;
  // Any title without a pause of its own follows this one, so the layout is redone from the first
  // track.
  layOutFrom_ = 0;
  Announce({DiscChange::Kind::Disc, 0, 0, {}});
}

void DiscModel::SetLoudness(bool match, std::optional<double> targetLufs) {
  // Written as a negated range so that NaN, which fails every comparison, is refused too.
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
  choices.Catalogue = catalogue_;
  return choices;
}

// Takes over a whole set of choices for the same sources in the same order, or throws before
// anything has changed. Each title and disc setting that differs is then announced on its own.
void DiscModel::ApplyChoices(const DiscChoices& choices) {
  // The sizes must be compared first: std::equal reads as many of the given titles as order_ has.
  const bool same = choices.Titles.size() == order_.size() &&
                    std::equal(order_.begin(), order_.end(), choices.Titles.begin(),
                               [](const auto& slot, const DiscTitleChoice& title) {
                                 return slot->Title.Choice.Source == title.Source;
                               });
  if (!same) throw std::invalid_argument("disc::DiscModel::ApplyChoices: other titles");
  // Run for its exceptions alone; the slots it returns are not needed.
  for (std::size_t i = 0; i < order_.size(); ++i) Checked(order_[i]->Title.Id, choices.Titles[i]);
  if (choices.TargetLufs &&
      !(*choices.TargetLufs >= kMinTargetLufs && *choices.TargetLufs <= kMaxTargetLufs))
    throw std::invalid_argument("disc::DiscModel::ApplyChoices: target out of range");
  const std::string catalogue = CatalogueOf(choices.Catalogue);
  for (std::size_t i = 0; i < order_.size(); ++i) Put(*order_[i], choices.Titles[i]);
  SetDiscText(choices.Text);
  SetDefaultPause(choices.DefaultPause);
  SetLoudness(choices.MatchLoudness, choices.TargetLufs);
  SetCatalogue(catalogue);
}

const DiscLayout& DiscModel::Layout() {
  const std::size_t count = order_.size();
  // The size is tested too, because removing from the end leaves nothing to lay out again: of 10
  // titles with the last 2 gone, layOutFrom_ and count are both 8, but the layout still has 10
  // tracks.
  if (layOutFrom_ >= count && layout_.Tracks.size() == count) return layout_;
  const std::size_t from = std::min(layOutFrom_, count);
  // Entries before from are kept from the last call; only those behind are built again.
  laidOut_.resize(count);
  for (std::size_t i = from; i < count; ++i)
    laidOut_[i] = DiscTitleOf(order_[i]->Title.Facts, order_[i]->Title.Choice);
  // Facts come from the reader, far below the layout's bound.
  LayOutFrom(laidOut_, pause_, layout_, from);
  layOutFrom_ = count;
  return layout_;
}

}  // namespace disc

/*
 * Edits marks by changing the disc first and recording the change afterwards as a DiscEdit that
 * counts as done. A refusal thrown by the disc therefore leaves nothing on the undo stack. Splits
 * and joins go through the playlist, other changes straight to the model. Joining and splitting
 * again makes titles with new ids, so the recorded steps look up their title through the shared
 * aliases each time they run.
 */
#include "app/DiscMarks.h"

#include <QUndoStack>
#include <algorithm>
#include <memory>

#include "app/DiscEdit.h"
#include "app/PlaylistInfo.h"
#include "disc/Checks.h"
#include "disc/TitleRange.h"

namespace sonelka {

namespace {

// One split as it was made. Undo walks these from the last to the first and redo from the first to
// the last, since the offsets hold just in that order.
struct SplitDone {
  disc::TitleId Id;     // the piece split
  std::int64_t At;      // within it
  disc::TitleId Added;  // the piece it gave; a redo gives another
};

}  // namespace

std::vector<DiscMarks::Piece> DiscMarks::Recording(disc::TitleId id) const {
  const disc::DiscModel& model = playlist_.Disc();
  const std::optional<std::size_t> index = model.IndexOf(id);
  if (!index) return {};
  // Adjacent(id) is asked about a title and the one after it, so the walk back asks the title
  // before `first`, and the walk forward asks `last` itself.
  std::size_t first = *index, last = *index;
  while (first > 0 && model.Adjacent(model.At(first - 1).Id)) --first;
  while (last + 1 < model.Count() && model.Adjacent(model.At(last).Id)) ++last;
  std::vector<Piece> pieces;
  for (std::size_t i = first; i <= last; ++i) {
    const disc::ModelTitle& title = model.At(i);
    pieces.push_back({title.Id, title.Choice.Source.First,
                      disc::TitleLengthOf(title.Facts, title.Choice.Source).value_or(0)});
  }
  return pieces;
}

// Splits from the last mark back, so that each lies in a piece that is
// still there; a refusal takes back those made.
void DiscMarks::Split(disc::TitleId id, std::vector<std::int64_t> at, const QString& what,
                      std::map<std::int64_t, std::string> names) {
  // For a piece of frames 0 to 999 and marks at 300 and 700, the cut at 700 comes first and leaves
  // 0 to 699 under the old id; 300 then still lies in that piece. Equal marks are merged, as a
  // second cut at the same place would give an empty piece.
  std::sort(at.begin(), at.end(), std::greater<>());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  disc::DiscModel& model = playlist_.Disc();
  const disc::ModelTitle* title = model.Find(id);
  if (!title) return;
  // Copied before the first split, because naming may also give title id itself a new title.
  const disc::CdTextFields textBefore = title->Choice.Text;
  auto done = std::make_shared<std::vector<SplitDone>>();
  const auto takeBack = [this, &model, id, done, textBefore] {
    for (auto step = done->rbegin(); step != done->rend(); ++step)
      playlist_.Join(aliases_(step->Id));
    model.SetText(aliases_(id), textBefore);
  };
  // The pieces a redo makes are new titles: they are named anew.
  const auto name = [this, &model, id, names = std::move(names)] {
    for (const Piece& piece : Recording(aliases_(id))) {
      const auto found = names.find(piece.First);
      const disc::ModelTitle* named = model.Find(piece.Id);
      if (found == names.end() || !named || !named->Choice.Text.Title.empty()) continue;
      disc::CdTextFields text = named->Choice.Text;
      text.Title = found->second;
      model.SetText(piece.Id, text);
    }
  };
  try {
    for (const std::int64_t mark : at) {
      const std::vector<Piece> pieces = Recording(id);
      const auto holder = std::find_if(pieces.begin(), pieces.end(), [&](const Piece& piece) {
        // A piece of unknown length takes a mark anywhere from its first frame on.
        return mark >= piece.First && (piece.Frames == 0 || mark < piece.First + piece.Frames);
      });
      // A mark that no piece holds goes to the last piece, which leaves the verdict to
      // playlist_.Split. The list is not empty here, as title id was found above.
      const Piece piece = holder == pieces.end() ? pieces.back() : *holder;
      const disc::TitleId added = playlist_.Split(piece.Id, mark - piece.First);
      // The offset within the piece is kept, not the file position, because playlist_.Split wants
      // it so on redo. A mark at 5300 in a piece that begins at 5000 is stored as 300.
      done->push_back({piece.Id, mark - piece.First, added});
    }
  } catch (const disc::Refused&) {
    takeBack();
    throw;
  }
  if (done->empty()) return;
  name();
  undo_.push(new DiscEdit(
      what,
      [this, done, name] {
        for (SplitDone& step : *done) {
          const disc::TitleId added = playlist_.Split(aliases_(step.Id), step.At);
          // If the first run gave piece 7 and this one gives 9, later steps that name 7 now reach
          // 9. Added is then set to 9, so that another redo extends the chain from there.
          aliases_.Alias(step.Added, added);
          step.Added = added;
        }
        name();
      },
      takeBack, true));
}

void DiscMarks::Move(disc::TitleId id, std::int64_t at) {
  disc::DiscModel& model = playlist_.Disc();
  const disc::ModelTitle* title = model.Find(id);
  if (!title) return;
  const std::int64_t before = title->Choice.Source.First;
  if (before == at) return;
  // May refuse by throwing, so it runs before the push.
  model.MoveMark(id, at);
  undo_.push(new DiscEdit(
      "Marke verschieben", [this, &model, id, at] { model.MoveMark(aliases_(id), at); },
      [this, &model, id, before] { model.MoveMark(aliases_(id), before); }, true));
}

void DiscMarks::SetIndexes(disc::TitleId id, std::vector<std::int64_t> at, const QString& what) {
  disc::DiscModel& model = playlist_.Disc();
  const disc::ModelTitle* title = model.Find(id);
  if (!title) return;
  const disc::DiscTitleChoice before = title->Choice;
  disc::DiscTitleChoice after = before;
  after.Indexes.clear();
  // Index points are kept relative to the title's first frame: frame 5000 of the file in a title
  // that begins at 4400 becomes 600. An empty list removes them.
  for (const std::int64_t frame : at) after.Indexes.push_back(frame - before.Source.First);
  std::sort(after.Indexes.begin(), after.Indexes.end());
  if (after == before) return;
  model.SetChoice(id, after);
  undo_.push(new DiscEdit(
      what, [this, &model, id, after] { model.SetChoice(aliases_(id), after); },
      [this, &model, id, before] { model.SetChoice(aliases_(id), before); }, true));
}

void DiscMarks::SetHiddenTrack(disc::TitleId id, std::int64_t at) {
  disc::DiscModel& model = playlist_.Disc();
  const disc::ModelTitle* title = model.Find(id);
  if (!title) return;
  if (model.IndexOf(id) != 0)
    throw disc::Refused(
        "Einen versteckten Track hat nur der erste Track der CD, vor seinem Beginn");
  const disc::DiscTitleChoice before = title->Choice;
  disc::DiscTitleChoice after = before;
  // A position at or before the title's first frame gives 0, which removes the hidden track. With
  // a title that begins at 1000, frame 45100 gives a pregap of 44100 frames.
  after.PregapFrames = std::max<std::int64_t>(0, at - before.Source.First);
  if (after == before) return;
  model.SetChoice(id, after);
  undo_.push(new DiscEdit(
      after.PregapFrames > 0 ? "Versteckter Track" : "Versteckten Track entfernen",
      [this, &model, id, after] { model.SetChoice(aliases_(id), after); },
      [this, &model, id, before] { model.SetChoice(aliases_(id), before); }, true));
}

void DiscMarks::Remove(disc::TitleId id) {
  disc::DiscModel& model = playlist_.Disc();
  const std::optional<std::size_t> index = model.IndexOf(id);
  const char* const refusal =
      "Vor diesem Titel steht kein Stück derselben Aufnahme: er beginnt an keiner Marke";
  // Unlike the other operations, an unknown id is refused here too and not passed over.
  if (!index || *index == 0 || !model.Adjacent(model.At(*index - 1).Id))
    throw disc::Refused(refusal);
  const disc::TitleId before = model.At(*index - 1).Id;
  // What the piece joined held, to give it back with the mark; the piece
  // given back is a new title, which steps recorded before find as the old.
  const disc::DiscTitleChoice removed = model.At(*index).Choice;
  // The place of the mark within the piece before, needed to cut there again: pieces that begin at
  // 1000 and 4000 give 3000. It must be worked out before Join, which takes title id away.
  const std::int64_t at = removed.Source.First - model.At(*index - 1).Choice.Source.First;
  playlist_.Join(before);
  auto current = std::make_shared<disc::TitleId>(id);
  undo_.push(new DiscEdit(
      "Marke entfernen", [this, before] { playlist_.Join(aliases_(before)); },
      [this, &model, before, at, removed, current] {
        const disc::TitleId back = playlist_.Split(aliases_(before), at);
        // `current` is shared by all runs of this undo, so after several rounds the chain leads
        // from the first id to the newest piece. The saved choice then gives that piece back its
        // texts, index points and the rest.
        aliases_.Alias(*current, back);
        *current = back;
        model.SetChoice(back, removed);
      },
      true));
}

}  // namespace sonelka

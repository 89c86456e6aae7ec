/*
 * Shows the playlist's disc as a table and turns edits into undo steps. Nothing of the titles is
 * stored here: cells are read from the model when a view asks, apart from the texts proposed by
 * the tags. An edit is checked, pushed on the undo stack, and made by the push itself; the model
 * then reports the change to Heard, which tells the views which cells to read again. Length and
 * start come from the last layout and follow its own signal, LaidOut.
 */
#include "app/DiscTable.h"

#include <QBrush>
#include <QUndoStack>
#include <functional>
#include <iterator>
#include <utility>

#include "app/CdTexts.h"
#include "app/DiscEdit.h"
#include "app/PlaylistInfo.h"
#include "app/TimeText.h"
#include "disc/Checks.h"
#include "disc/Texts.h"
#include "levels/Texts.h"

namespace sonelka {

namespace {

QString TableText(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
QString Msf(std::int64_t sectors) { return TableText(disc::MsfText(sectors)); }

// In the order of the column constants, since headerData indexes with them. The assertion below
// catches a missing entry but not two that are swapped.
const char* const kHeaders[] = {"Nr",          "Titel",    "Interpret", "Länge",       "Beginn",
                                "Pause davor", "Lautheit", "ISRC",      "Pre-Emphasis"};
static_assert(std::size(kHeaders) == DiscTable::kColumns);

}  // namespace

// Does nothing for a title that is no longer on the disc, so an undo step that outlives its title
// is harmless to run.
void ApplyChoice(disc::DiscModel& model, disc::TitleId id, const disc::DiscTitleChoice& choice) {
  if (model.Find(id)) model.SetChoice(id, choice);
}

DiscTable::DiscTable(PlaylistInfo& playlist, QUndoStack& undo, TitleAliases& aliases,
                     QObject* parent)
    : QAbstractTableModel(parent), playlist_(playlist), undo_(undo), aliases_(aliases) {
  // The listener holds `this`, so the destructor must take it off by its key; the disc would
  // otherwise call into a table that is gone. The playlist has to outlive the table for that.
  listenKey_ = playlist_.Disc().Listen([this](const disc::DiscChange& change) { Heard(change); });
  connect(&playlist_, &PlaylistInfo::LaidOut, this, &DiscTable::LaidOut);
}

DiscTable::~DiscTable() { playlist_.Disc().Unlisten(listenKey_); }

int DiscTable::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a flat table have no children.
  return parent.isValid() ? 0 : static_cast<int>(playlist_.Disc().Count());
}

int DiscTable::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

disc::TitleId DiscTable::IdAt(int row) const {
  const disc::DiscModel& model = playlist_.Disc();
  // 0 stands for no title, as in TitleAliases, which records nothing for it.
  if (row < 0 || static_cast<std::size_t>(row) >= model.Count()) return 0;
  return model.At(static_cast<std::size_t>(row)).Id;
}

QVariant DiscTable::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kColumns)
    return {};
  return QString(kHeaders[section]);
}

Qt::ItemFlags DiscTable::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  const int column = index.column();
  // No pause before the first track: the disc's two seconds before it are
  // the lead-in's, not the user's.
  if (column == kTitle || column == kPerformer || column == kIsrc ||
      (column == kPause && index.row() > 0))
    flags |= Qt::ItemIsEditable;
  // The tick is set through the check state, so this column needs no editor.
  if (column == kPreEmphasis) flags |= Qt::ItemIsUserCheckable;
  return flags;
}

// A text the user chose wins; an empty one lets the tag's proposal through. With a chosen title ""
// and the proposal "Intro" the cell shows "Intro". Without a proposal it stays empty.
QString DiscTable::Shown(const disc::ModelTitle& title, int column) const {
  const disc::CdTextFields& text = title.Choice.Text;
  const auto proposed = proposal_.find(title.Id);
  const bool known = proposed != proposal_.end();
  if (column == kTitle)
    return TableText(!text.Title.empty() || !known ? text.Title : proposed->second.Title);
  return TableText(!text.Performer.empty() || !known ? text.Performer : proposed->second.Performer);
}

QVariant DiscTable::data(const QModelIndex& index, int role) const {
  const disc::DiscModel& model = playlist_.Disc();
  const auto row = static_cast<std::size_t>(index.row());
  // An invalid index has row -1, which became a huge number above; it is turned away before
  // anything is looked up with it.
  if (!index.isValid() || row >= model.Count()) return {};
  const disc::ModelTitle& title = model.At(row);
  const disc::DiscLayout& layout = model.LastLayout();
  // The layout may be older than the title list and have fewer tracks. A row beyond its end has no
  // track yet and shows "…" for length and start.
  const disc::Track* track = row < layout.Tracks.size() ? &layout.Tracks[row] : nullptr;
  if (role == Qt::ForegroundRole && track && !track->Problems.empty())
    return QBrush(WarningColour());
  if (role == Qt::ToolTipRole) {
    if (!track || track->Problems.empty()) return {};
    QStringList reasons;
    for (const std::string& reason : disc::TrackReasons(*track)) reasons << TableText(reason);
    return reasons.join('\n');
  }
  if (index.column() == kPreEmphasis) {
    if (role != Qt::CheckStateRole) return {};
    return title.Choice.PreEmphasis ? Qt::Checked : Qt::Unchecked;
  }
  // Display and editing get the same text, so an editor opens with a proposed title or the disc's
  // pause already in it. SetText and SetPause therefore have to recognise such a value when it
  // comes back unchanged.
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  switch (index.column()) {
    case kNumber:
      return index.row() + 1;
    case kTitle:
    case kPerformer:
      return Shown(title, index.column());
    case kLength:
      return track ? Msf(track->Sectors) : QString("…");
    case kStart:
      return track ? Msf(track->Start) : QString("…");
    case kPause:
      if (row == 0) return QString();
      return Msf(PauseOf(title.Choice));
    case kLoudness:
      // "…" means that no result is there yet, "–" that there is one but without a measured
      // loudness.
      if (!title.Levels) return QString("…");
      if (title.Levels->State != levels::TLevelsState::Measured) return QString("–");
      return TableText(levels::DecimalText(title.Levels->IntegratedLufs)) + " LUFS";
    case kIsrc:
      return TableText(disc::IsrcText(title.Choice.Isrc));
    default:
      return QString();
  }
}

// True means that the value was accepted, also when it changes nothing; then no undo step is made.
// False is given for a refused value and for cells or roles that cannot be edited.
bool DiscTable::setData(const QModelIndex& index, const QVariant& value, int role) {
  const disc::DiscModel& model = playlist_.Disc();
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= model.Count()) return false;
  const disc::ModelTitle& title = model.At(static_cast<std::size_t>(index.row()));
  if (index.column() == kPreEmphasis && role == Qt::CheckStateRole) {
    disc::DiscTitleChoice after = title.Choice;
    // A partly checked state counts as off.
    after.PreEmphasis = value.toInt() == Qt::Checked;
    if (after != title.Choice) PushChoice("Pre-Emphasis ändern", title.Id, title.Choice, after);
    return true;
  }
  if (role != Qt::EditRole) return false;
  switch (index.column()) {
    case kTitle:
    case kPerformer:
      return SetText(title, index.column(), value.toString());
    case kPause:
      return SetPause(title, index.row(), value.toString());
    case kIsrc:
      return SetIsrc(title, value.toString());
    default:
      return false;
  }
}

// What the tags propose is no choice: a field written as they propose it
// is kept empty, and follows the tags.
bool DiscTable::SetText(const disc::ModelTitle& title, int column, const QString& text) {
  // With the tag "Intro", typing "Intro" stores an empty text and typing "Intro 2" stores just
  // that. Clearing the cell also stores an empty text, so the tag's proposal shows again.
  disc::DiscTitleChoice after = title.Choice;
  const auto proposed = proposal_.find(title.Id);
  const std::string shown = text.toStdString();
  const bool performer = column == kPerformer;
  const std::string tag = proposed == proposal_.end()
                              ? std::string()
                              : (performer ? proposed->second.Performer : proposed->second.Title);
  (performer ? after.Text.Performer : after.Text.Title) = shown == tag ? std::string() : shown;
  if (after == title.Choice) return true;
  PushChoice(performer ? "Interpret ändern" : "Titel ändern", title.Id, title.Choice, after);
  return true;
}

bool DiscTable::SetPause(const disc::ModelTitle& title, int row, const QString& text) {
  // flags offers no editor there, but setData can be called without one.
  if (row == 0) return false;
  disc::DiscTitleChoice after = title.Choice;
  const QString typed = text.trimmed();
  if (typed.isEmpty()) {
    after.PauseSectors.reset();  // the disc's pause again
  } else {
    const auto sectors = SectorsOfText(typed.toStdString());
    if (!sectors) {
      emit refused("„" + typed + "“ ist keine Pause: Minuten:Sekunden:Sektoren wie 0:02:00");
      return false;
    }
    // The limit itself is still allowed. A refusal is told through the signal and leaves title and
    // undo stack untouched.
    if (*sectors > disc::kMaxPauseSectors) {
      emit refused("Die Pause vor einem Titel ist höchstens " + Msf(disc::kMaxPauseSectors) +
                   " lang, nicht " + Msf(*sectors) + ".");
      return false;
    }
    after.PauseSectors = *sectors;
    // The pause shown, taken back unchanged from its editor, is no choice.
    if (!title.Choice.PauseSectors && PauseOf(title.Choice) == *sectors) after.PauseSectors.reset();
  }
  if (after == title.Choice) return true;
  PushChoice("Pause ändern", title.Id, title.Choice, after);
  return true;
}

bool DiscTable::SetIsrc(const disc::ModelTitle& title, const QString& text) {
  disc::DiscTitleChoice after = title.Choice;
  try {
    // IsrcOf checks and converts the text; its refusal becomes the message for the user, and the
    // title stays as it was.
    after.Isrc = disc::IsrcOf(text.toStdString());
  } catch (const disc::Refused& refusal) {
    emit refused(TableText(refusal.what()));
    return false;
  }
  if (after != title.Choice) PushChoice("ISRC ändern", title.Id, title.Choice, after);
  return true;
}

// Takes both choices by value: the push runs redo at once, which changes the very title the
// callers' references point into.
void DiscTable::PushChoice(const QString& what, disc::TitleId id, disc::DiscTitleChoice before,
                           disc::DiscTitleChoice after) {
  disc::DiscModel& model = playlist_.Disc();
  // Not marked as done, so the push makes the change. The steps hold the disc and the aliases but
  // not the table, and those two must live as long as the steps can run. The id is looked up when
  // a step runs, because the title may have been split off anew since.
  undo_.push(new DiscEdit(
      what, [&model, &aliases = aliases_, id, after] { ApplyChoice(model, aliases(id), after); },
      [&model, &aliases = aliases_, id, before] { ApplyChoice(model, aliases(id), before); }));
}

void DiscTable::SetProposal(const std::unordered_map<disc::TitleId, disc::CdTextEntry>& tracks,
                            const disc::CdTextEntry& disc) {
  proposal_ = tracks;
  discProposal_ = disc;
  // An empty table has no last row, and index(-1, …) would be invalid. The signal after it goes
  // out even then, because the disc's own texts have proposals too.
  if (rowCount() > 0) emit dataChanged(index(0, kTitle), index(rowCount() - 1, kPerformer));
  emit discChanged();
}

// Same order as in the rows: the chosen text first, then what the tags propose for the whole disc.
QString DiscTable::DiscField(bool performer) const {
  const disc::CdTextFields& text = playlist_.Disc().DiscText();
  const std::string& chosen = performer ? text.Performer : text.Title;
  if (!chosen.empty()) return TableText(chosen);
  return TableText(performer ? discProposal_.Performer : discProposal_.Title);
}

void DiscTable::SetDiscField(bool performer, const QString& text) {
  disc::DiscModel& model = playlist_.Disc();
  const disc::CdTextFields before = model.DiscText();
  disc::CdTextFields after = before;
  const std::string shown = text.toStdString();
  const std::string& tag = performer ? discProposal_.Performer : discProposal_.Title;
  (performer ? after.Performer : after.Title) = shown == tag ? std::string() : shown;
  if (after == before) return;
  undo_.push(new DiscEdit(
      performer ? "Interpret der CD ändern" : "Titel der CD ändern",
      [&model, after] { model.SetDiscText(after); },
      [&model, before] { model.SetDiscText(before); }));
}

bool DiscTable::SetCatalogue(const QString& text) {
  disc::DiscModel& model = playlist_.Disc();
  std::string after;
  try {
    // Compared below in the form CatalogueOf gives, so an entry that comes to the same number
    // makes no undo step.
    after = disc::CatalogueOf(text.toStdString());
  } catch (const disc::Refused& refusal) {
    emit refused(TableText(refusal.what()));
    return false;
  }
  const std::string before = model.Catalogue();
  if (after == before) return true;
  undo_.push(new DiscEdit(
      "Katalognummer ändern", [&model, after] { model.SetCatalogue(after); },
      [&model, before] { model.SetCatalogue(before); }));
  return true;
}

void DiscTable::Heard(const disc::DiscChange& change) {
  using Kind = disc::DiscChange::Kind;
  switch (change.What) {
    case Kind::Inserted:
    case Kind::Removed:
    case Kind::Moved:
      // The rows themselves are different now, so views drop what they hold and read anew.
      // titlesChanged follows the reset, so its receivers already find the new rows.
      beginResetModel();
      endResetModel();
      emit titlesChanged();
      break;
    case Kind::Disc:
      // The disc's default pause may have changed, and titles without a pause of their own show
      // it.
      if (rowCount() > 0) emit dataChanged(index(0, kPause), index(rowCount() - 1, kPause));
      emit discChanged();
      break;
    case Kind::Levels:
      Changed(static_cast<int>(change.First), kLoudness, kLoudness);
      break;
    case Kind::Choice:
    case Kind::Source:
      // All but the number, which depends on the row alone.
      Changed(static_cast<int>(change.First), kTitle, kColumns - 1);
      break;
    default:
      break;  // facts count once the disc is laid out
  }
}

// The view puts the model's data into an editor open in the cells named:
// only cells whose data changed, so that what a user is typing stays.
void DiscTable::Changed(int row, int first, int last) {
  // A row outside the table is passed over, since no valid index could be made for it.
  if (row < 0 || row >= rowCount()) return;
  emit dataChanged(index(row, first), index(row, last));
}

// The pause is the title's choice or the disc's, never the layout's: a
// layout that comes while a pause is typed leaves the pause's editor alone.
std::int64_t DiscTable::PauseOf(const disc::DiscTitleChoice& choice) const {
  const bool pauses = playlist_.Disc().DefaultPause() == disc::Pause::TwoSeconds;
  // A chosen pause of 0 counts as a choice: value_or falls back to the disc's pause just when
  // nothing is set.
  return choice.PauseSectors.value_or(pauses ? disc::kPauseSectors : 0);
}

void DiscTable::LaidOut() {
  // Leaves the columns with editors out, so a layout that arrives while the user types does not
  // overwrite the text.
  if (rowCount() > 0) emit dataChanged(index(0, kLength), index(rowCount() - 1, kStart));
}

}  // namespace sonelka

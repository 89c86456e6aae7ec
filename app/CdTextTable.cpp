/*
 * Fills an editable table from a CD-TEXT proposal and reads it back in the same shape. Row 0 is
 * the disc and row n is track n, a layout that SetText and Text must share. The cells are the sole
 * store: no copy of the proposal is kept.
 */
#include "app/CdTextTable.h"

#include <QHeaderView>

namespace sonelka {

namespace {

// The order must match the header labels set in the constructor.
enum Column { kTitle, kPerformer };

QTableWidgetItem* Editable(const std::string& text) {
  return new QTableWidgetItem(QString::fromStdString(text));
}

}  // namespace

CdTextTable::CdTextTable(QWidget* parent) : QTableWidget(0, 2, parent) {
  setHorizontalHeaderLabels({"Titel", "Interpret"});
  horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::AllEditTriggers);
}

void CdTextTable::SetText(const disc::CdTextProposal& text, const QStringList& trackNames) {
  const auto tracks = static_cast<int>(text.Tracks.size());
  setRowCount(tracks + 1);
  QStringList rows{"CD"};
  setItem(0, kTitle, Editable(text.Disc.Title));
  setItem(0, kPerformer, Editable(text.Disc.Performer));
  for (int track = 0; track < tracks; ++track) {
    const disc::CdTextEntry& entry = text.Tracks[static_cast<std::size_t>(track)];
    setItem(track + 1, kTitle, Editable(entry.Title));
    setItem(track + 1, kPerformer, Editable(entry.Performer));
    rows << QString::number(track + 1);
  }
  // Must come before the tooltips: it creates the header items they are set on. There may be fewer
  // names than tracks; the remaining rows get no tooltip.
  setVerticalHeaderLabels(rows);
  // Which file a track row stands for.
  for (int track = 0; track < tracks && track < trackNames.size(); ++track)
    verticalHeaderItem(track + 1)->setToolTip(trackNames[track]);
}

// item() is null for a cell never filled, which reads as empty text.
QString CdTextTable::Cell(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? cell->text() : QString();
}

// Three rows give the disc and two tracks. With no rows yet, the disc's fields are empty and there
// are no tracks.
disc::CdTextProposal CdTextTable::Text() const {
  disc::CdTextProposal text;
  text.Disc = {Cell(0, kTitle).toStdString(), Cell(0, kPerformer).toStdString()};
  for (int row = 1; row < rowCount(); ++row)
    text.Tracks.push_back({Cell(row, kTitle).toStdString(), Cell(row, kPerformer).toStdString()});
  return text;
}

}  // namespace sonelka

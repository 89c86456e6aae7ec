#pragma once
// The CD-TEXT of a disc as a small table the user edits before it is
// written: the first row the disc, then one row per track; a column for the
// title and one for the performer. Main thread only.
#include <QTableWidget>

#include "disc/Export.h"

namespace sonelka {

class CdTextTable : public QTableWidget {
  Q_OBJECT

 public:
  explicit CdTextTable(QWidget* parent = nullptr);

  // Shows the proposal; trackNames label the track rows (the files' names).
  void SetText(const disc::CdTextProposal& text, const QStringList& trackNames);
  // The text as it stands now, edits included.
  disc::CdTextProposal Text() const;

 private:
  QString Cell(int row, int column) const;
};

}  // namespace sonelka

#pragma once
// "CD bearbeiten…" (Ctrl+D): the disc as a document. The disc's own
// CD-TEXT and catalogue number above a table of its tracks (app/DiscTable), every edit going into
// the playlist's disc model at once and onto an undo stack (Ctrl+Z,
// Ctrl+Shift+Z). Input the disc cannot take is refused in the window's
// message line, and nothing changes. Below the table the selected title's
// recording, with its marks (app/MarksPanel). The tags' CD-TEXT is proposed on a
// thread of the window's own. Not modal: the playlist stays in reach.
// Main thread only.
#include <QDialog>
#include <QThreadPool>
#include <QUndoStack>
#include <functional>
#include <optional>

#include "app/DiscEdit.h"
#include "disc/DiscModel.h"

class QLabel;
class QLineEdit;
class QTableView;

namespace sonelka {

class DiscTable;
class MarksPanel;
struct PlayerHooks;
class PlaylistInfo;

class DiscWindow : public QDialog {
  Q_OBJECT

 public:
  // The playlist's disc must outlive this.
  DiscWindow(PlaylistInfo& playlist, QWidget* parent);
  // Waits for a proposal under way; it is dropped.
  ~DiscWindow() override;

  // The controls, for the tests.
  QLineEdit* DiscTitle = nullptr;
  QLineEdit* DiscPerformer = nullptr;
  QLineEdit* Catalogue = nullptr;  // EAN-13
  QTableView* Tracks = nullptr;
  QLabel* Message = nullptr;    // why the last input was refused; empty after one taken
  MarksPanel* Marks = nullptr;  // the selected title's recording and its marks

  // The frame heard now of a file, for "M" and the playing position.
  void SetPlayer(PlayerHooks player);

  DiscTable& Table() const { return *table_; }
  QUndoStack& Undo() { return undo_; }
  // The tags' proposal for the titles as they stand has come.
  bool Proposed() const { return proposed_ && !proposing_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Propose();
  void ShowDisc();
  void Say(const QString& why);
  void ShowSelected();

  PlaylistInfo& playlist_;
  TitleAliases aliases_;  // before undo_: its steps use it as they go
  QUndoStack undo_;
  DiscTable* table_ = nullptr;
  disc::TitleId shown_ = 0;  // the title whose recording the panel shows
  bool proposed_ = false;
  bool proposing_ = false;
  bool proposeAgain_ = false;
  // Last member: destroyed first, so its wait ends the work before anything
  // the work touches goes.
  QThreadPool pool_;
};

}  // namespace sonelka

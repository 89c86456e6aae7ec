#pragma once
// "Für das Brennen exportieren…": the CD-TEXT proposed from the titles' tags
// with what the user wrote over it, shown in a table that follows the disc
// (the user writes it in the disc window, "CD-TEXT bearbeiten…"; a change
// made to the table's items goes into the disc's model), then the export into
// the chosen folder with its progress. The proposal and the export run on a thread of their own;
// what they raise is caught there. The result, notes or error is shown as
// a message box once the export ends. Main thread only.
#include <QDialog>
#include <QPointer>
#include <QThreadPool>
#include <functional>
#include <vector>

#include "app/DiscCommands.h"
#include "app/ExportProgress.h"
#include "disc/Export.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace sonelka {

class CdTextTable;
class PlaylistInfo;

class ExportDialog : public QDialog {
  Q_OBJECT

 public:
  // Exports the disc as it is when the dialog opens. editDisc opens the
  // disc window (none: no button for it).
  ExportDialog(PlaylistInfo& disc, QString folder, QWidget* parent,
               std::function<void()> editDisc = {});
  // Cancels an export under way and waits for it; nothing is shown then.
  ~ExportDialog() override;

  // The controls, for the tests.
  QCheckBox* CdText = nullptr;
  CdTextTable* Table = nullptr;
  // Gain-matched copies of the titles whose loudness differs from the
  // target: the list's median (the box at its lowest) or the value set.
  QCheckBox* MatchLoudness = nullptr;
  QDoubleSpinBox* TargetLufs = nullptr;
  QPushButton* EditButton = nullptr;  // "CD-TEXT bearbeiten…"
  QPushButton* ExportButton = nullptr;
  QPushButton* CancelButton = nullptr;
  QProgressBar* Progress = nullptr;

  bool Proposed() const { return proposed_; }
  bool Exporting() const { return exporting_; }

  // The message shown for a report, in the window's words.
  static std::string ReportText(const disc::ExportReport& report, const QString& folder);

 protected:
  void reject() override;

 private:
  void AddLoudnessRow(QVBoxLayout& layout);
  void Propose();
  void ShowProposal(const disc::CdTextProposal& text);
  void KeepEdits();
  void KeepEditsNow();
  // The table anew from the disc's model, for a text written elsewhere.
  void FollowDisc();
  void Start();
  void Ended(const disc::ExportReport& report);

  QPointer<PlaylistInfo> disc_;     // where the edits go, while it lasts
  disc::DiscChoices choices_;       // as the dialog opened
  std::vector<disc::TitleId> ids_;  // of choices_' titles
  std::vector<std::int64_t> frames_;
  disc::CdTextProposal tags_;  // proposed from the tags
  QString folder_;
  QLabel* status_ = nullptr;
  int listenKey_ = 0;       // on disc_'s model while it lasts
  bool keeping_ = false;    // the table's own edit goes into the model: not shown anew
  bool proposed_ = false;   // main thread
  bool exporting_ = false;  // main thread
  ExportProgress progress_;
  // Last member: destroyed first, so its wait ends the work before anything
  // the work touches goes.
  QThreadPool pool_;
};

}  // namespace sonelka

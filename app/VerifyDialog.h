#pragma once
// "CD prüfen…": reads a burnt CD (a drive, or a disc image chosen with
// "Abbild…") and compares it with the disc the export writes of the list,
// with progress, the time left and Cancel; the report is shown in full, its
// summary above it. The comparison runs on the dialog's own pool thread.
// Main thread only.
#include <QDialog>
#include <QElapsedTimer>
#include <QThreadPool>

#include "app/ExportProgress.h"
#include "disc/Disc.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace sonelka {

class VerifyDialog : public QDialog {
  Q_OBJECT

 public:
  // The disc as it is when the dialog opens; withCdText as it was burnt.
  // A source given (the burner, after burning) is compared at once.
  VerifyDialog(disc::DiscChoices disc, bool withCdText, const QString& source, QWidget* parent);
  // Ends a comparison under way and waits for it.
  ~VerifyDialog() override;

  QComboBox* Source = nullptr;
  QPushButton* ImageButton = nullptr;
  QLabel* Status = nullptr;
  QProgressBar* Progress = nullptr;
  QPlainTextEdit* Report = nullptr;
  QPushButton* VerifyButton = nullptr;
  QPushButton* CloseButton = nullptr;

  bool Busy() const { return busy_; }
  // Whether the last comparison found the disc as expected.
  bool Passed() const { return passed_; }

 protected:
  void reject() override;

 private:
  void BuildControls();
  void Start();
  void Done(const std::string& text, const std::string& summary, bool passed);
  void ShowTimeLeft(int steps);
  void SetBusy(bool busy);

  disc::DiscChoices disc_;
  bool withCdText_;
  bool busy_ = false;
  bool passed_ = false;
  ExportProgress progress_;
  QElapsedTimer clock_;
  // Last member: destroyed first, so its wait ends the comparison before
  // anything it touches goes.
  QThreadPool pool_;
};

}  // namespace sonelka

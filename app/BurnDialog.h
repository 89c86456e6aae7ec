#pragma once
// "Brennen…": where cdrdao is installed, the drives it finds, "Simulieren"
// and "Brennen" on a fresh export into a temporary folder (removed after
// the run, also on cancel or failure), cdrdao's progress with the time
// left, its log in a box that opens on request, and the result. Where
// cdrdao is missing, the first installed of K3b, Brasero and Xfburn is
// offered, started with the exported files in order; else the dialog says
// which package to install. The export runs on a thread of its own, cdrdao
// as a process of its own: the window stays responsive. Main thread only.
#include <QDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QThreadPool>
#include <memory>
#include <optional>

#include "app/DiscCommands.h"
#include "app/ExportProgress.h"
#include "burn/Commands.h"
#include "disc/Export.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace sonelka {

class CdrdaoRun;

class BurnDialog : public QDialog {
  Q_OBJECT

 public:
  // The disc as it is when the dialog opens: its choices and the lengths
  // the window counted (CountedFrames).
  BurnDialog(disc::DiscChoices disc, std::vector<std::int64_t> frames, QWidget* parent);
  // Ends an export or a run under way and waits for it.
  ~BurnDialog() override;

  // The controls, for the tests and the screenshot.
  QComboBox* Drives = nullptr;
  QCheckBox* CdText = nullptr;
  QCheckBox* VerifyAfter = nullptr;  // "Nach dem Brennen prüfen"
  QLabel* Status = nullptr;
  QProgressBar* Progress = nullptr;
  QToolButton* LogToggle = nullptr;
  QPlainTextEdit* Log = nullptr;
  QPushButton* SimulateButton = nullptr;
  QPushButton* BurnButton = nullptr;
  QPushButton* HandOverButton = nullptr;
  QPushButton* CloseButton = nullptr;

  enum class Stage { Scanning, Ready, Exporting, Writing, HandingOver };
  Stage Now() const { return stage_; }
  // The temporary folder of the last run ("" before the first).
  QString RunFolder() const { return runFolder_; }
  CdrdaoRun& Run() { return *run_; }

 protected:
  void reject() override;

 private:
  void BuildControls();
  void Scan(const QString& cdrdao);
  void Scanned();
  void OfferFallback();
  void StartRun(burn::Mode mode);
  void Exported(const disc::ExportReport& report);
  void Progressed(double fraction, double secondsLeft);
  void RunEnded(bool ok, bool cancelled, const QString& why, const QStringList& tail);
  void HandOver();
  void HandedOver(const disc::ExportReport& report, const std::vector<std::string>& files);
  void Export(std::function<void(disc::ExportReport, std::vector<std::string>)> done);
  void SetStage(Stage stage);
  void ClearFolder();

  disc::DiscChoices disc_;
  std::vector<std::int64_t> frames_;
  QString cdrdao_;                          // its path; empty where it is missing
  std::optional<burn::Fallback> fallback_;  // where cdrdao is missing
  QString fallbackPath_;
  burn::Mode mode_ = burn::Mode::Simulate;
  Stage stage_ = Stage::Scanning;
  QProcess scan_;
  CdrdaoRun* run_ = nullptr;               // a child
  std::unique_ptr<QTemporaryDir> folder_;  // the run's; main thread
  QString runFolder_;
  QString device_;  // the drive of the last run
  ExportProgress progress_;
  // Last member: destroyed first, so its wait ends the export before
  // anything it touches goes.
  QThreadPool pool_;
};

}  // namespace sonelka

/*
 * Takes a list of titles to a burnt disc. The constructor looks for cdrdao: if found, it scans for
 * drives; if missing, it offers another installed burning program. A burn then runs as a chain of
 * callbacks: StartRun makes a temporary folder, Export fills it on the pool thread, Exported
 * starts cdrdao, and RunEnded removes the folder and reports. HandOver and HandedOver take the
 * same export to the other program instead. stage_ ties the steps together: it enables the
 * controls, stops a second start and tells reject what to cancel.
 */
#include "app/BurnDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/CdrdaoRun.h"
#include "app/PathText.h"
#include "app/PoolTask.h"
#include "app/VerifyDialog.h"
#include "burn/CdrdaoOutput.h"
#include "disc/ChoicesExport.h"
#include "platform/MessageHook.h"
#include "platform/qt/QtMessageBox.h"

namespace sonelka {

namespace {

QStringList Arguments(const burn::Command& command) {
  QStringList arguments;
  for (const std::string& argument : command.Arguments) arguments << PathText(argument);
  return arguments;
}

// What a step raises is shown, never passed into the event loop.
template <typename Body>
void Guard(Body&& body) {
  platform::qt::RunHandler(std::forward<Body>(body));
}

QString MissingText() {
  return "Zum Brennen wird cdrdao gebraucht (Debian-Paket „cdrdao“) oder eines der Programme "
         "K3b, Brasero oder Xfburn (Pakete „k3b“, „brasero“, „xfburn“). Keines davon ist "
         "installiert.";
}

}  // namespace

BurnDialog::BurnDialog(disc::DiscChoices disc, std::vector<std::int64_t> frames, QWidget* parent)
    : QDialog(parent), disc_(std::move(disc)), frames_(std::move(frames)) {
  // One thread, so two exports can never run at once; they would share progress_ and folder_.
  pool_.setMaxThreadCount(1);
  setWindowTitle("Brennen");
  run_ = new CdrdaoRun(this);
  connect(run_, &CdrdaoRun::Line, this,
          [this](const QString& line) { Log->appendPlainText(line); });
  connect(run_, &CdrdaoRun::Progressed, this,
          [this](double fraction, double left) { Progressed(fraction, left); });
  // Ended also comes when cdrdao could not be started, so a run in the Writing stage reaches
  // RunEnded either way.
  connect(run_, &CdrdaoRun::Ended, this, [this](const CdrdaoRun::Outcome& outcome) {
    Guard([&] { RunEnded(outcome.Ok, outcome.Cancelled, outcome.Why, outcome.Tail); });
  });
  // The controls must exist before the search, since Scan and OfferFallback both write to them.
  BuildControls();
  cdrdao_ = QStandardPaths::findExecutable("cdrdao");
  if (cdrdao_.isEmpty()) {
    OfferFallback();
  } else {
    Scan(cdrdao_);
  }
}

// The order matters. The export is told to stop before the wait, so that closing need not sit out
// a whole disc. The worker reads disc_ and reports through progress_, so it has to be done before
// they go. The folder is removed last, when neither the export nor cdrdao works in it any more.
BurnDialog::~BurnDialog() {
  progress_.Stop();
  pool_.clear();
  pool_.waitForDone();
  // Cut off before the kill: the finished signal would otherwise call Scanned on a dialog that is
  // being destroyed.
  scan_.disconnect(this);
  if (scan_.state() != QProcess::NotRunning) {
    scan_.kill();
    scan_.waitForFinished(-1);
  }
  delete run_;  // ends cdrdao before its folder goes
  run_ = nullptr;
  ClearFolder();
}

void BurnDialog::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  Drives = new QComboBox(this);
  Drives->setEditable(true);  // a drive cdrdao does not list can be named
  Drives->lineEdit()->setPlaceholderText("/dev/sr0");
  Drives->setMinimumContentsLength(32);
  form->addRow("Brenner:", Drives);
  CdText = new QCheckBox("CD-TEXT aus den Angaben der Titel", this);
  CdText->setChecked(true);
  form->addRow(QString(), CdText);
  VerifyAfter = new QCheckBox("Nach dem Brennen prüfen", this);
  form->addRow(QString(), VerifyAfter);
  layout->addLayout(form);
  Status = new QLabel(this);
  Status->setWordWrap(true);
  Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(Status);
  Progress = new QProgressBar(this);
  Progress->setRange(0, kProgressSteps);
  Progress->setValue(0);
  // An empty format leaves the bar without text until a run sets one.
  Progress->setFormat(QString());
  layout->addWidget(Progress);
  LogToggle = new QToolButton(this);
  LogToggle->setText("Protokoll");
  LogToggle->setCheckable(true);
  LogToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  LogToggle->setArrowType(Qt::RightArrow);
  LogToggle->setAutoRaise(true);
  layout->addWidget(LogToggle);
  Log = new QPlainTextEdit(this);
  Log->setReadOnly(true);
  // Past 5000 lines the oldest are dropped, so a long log cannot grow without limit.
  Log->setMaximumBlockCount(5000);
  Log->setVisible(false);
  layout->addWidget(Log, 1);
  connect(LogToggle, &QToolButton::toggled, this, [this](bool open) {
    LogToggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    Log->setVisible(open);
    adjustSize();
  });
  auto* buttons = new QDialogButtonBox(this);
  SimulateButton = buttons->addButton("Simulieren", QDialogButtonBox::ActionRole);
  BurnButton = buttons->addButton("Brennen", QDialogButtonBox::ActionRole);
  HandOverButton = buttons->addButton("Übergeben", QDialogButtonBox::ActionRole);
  CloseButton = buttons->addButton("Schließen", QDialogButtonBox::RejectRole);
  HandOverButton->setVisible(false);
  connect(SimulateButton, &QPushButton::clicked, this,
          [this] { Guard([this] { StartRun(burn::Mode::Simulate); }); });
  connect(BurnButton, &QPushButton::clicked, this,
          [this] { Guard([this] { StartRun(burn::Mode::Write); }); });
  connect(HandOverButton, &QPushButton::clicked, this, [this] { Guard([this] { HandOver(); }); });
  // Only the button's own click is connected, not the box's rejected signal as well: with both,
  // one click would call reject twice.
  connect(CloseButton, &QPushButton::clicked, this, &BurnDialog::reject);
  // The stage stays as it is here; setting it again refreshes the burn buttons, which depend on
  // the text in the drive box.
  connect(Drives, &QComboBox::currentTextChanged, this, [this] { SetStage(stage_); });
  layout->addWidget(buttons);
  setMinimumWidth(520);
}

// The one place that changes stage_ and derives from it which controls are usable. Being Ready is
// not enough to burn: cdrdao must be found and a drive named, and a drive box holding only blanks
// counts as none.
void BurnDialog::SetStage(Stage stage) {
  stage_ = stage;
  const bool ready = stage == Stage::Ready;
  const bool cdrdao = !cdrdao_.isEmpty();
  const bool drive = !Drives->currentText().trimmed().isEmpty();
  SimulateButton->setEnabled(ready && cdrdao && drive);
  BurnButton->setEnabled(ready && cdrdao && drive);
  HandOverButton->setEnabled(ready && fallback_.has_value());
  Drives->setEnabled(ready && cdrdao);
  CdText->setEnabled(ready);
  VerifyAfter->setEnabled(ready && cdrdao);
  const bool busy = stage == Stage::Exporting || stage == Stage::Writing;
  CloseButton->setText(busy ? "Abbrechen" : "Schließen");
  // reject switches this button off while cdrdao is being stopped; the change of stage that
  // follows switches it on again.
  CloseButton->setEnabled(true);
}

void BurnDialog::Scan(const QString& cdrdao) {
  SetStage(Stage::Scanning);
  Status->setText("cdrdao sucht die Brenner…");
  // Merged, so that what cdrdao writes to standard error reaches readAll in Scanned along with its
  // standard output.
  scan_.setProcessChannelMode(QProcess::MergedChannels);
  connect(&scan_, &QProcess::finished, this, [this] { Guard([this] { Scanned(); }); });
  // A process that never started emits no finished signal, so this case calls Scanned itself and
  // the dialog does not stay in Scanning. Other errors are left alone: after a crash finished
  // comes as well, and Scanned would run twice.
  connect(&scan_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) Guard([this] { Scanned(); });
  });
  const burn::Command command = burn::ScanbusCommand();
  scan_.start(cdrdao, Arguments(command), QIODevice::ReadOnly);
}

void BurnDialog::Scanned() {
  const std::vector<burn::Drive> drives = burn::ParseDrives(scan_.readAll().toStdString());
  Drives->clear();
  // The label is what the user sees; the device path travels as the item's data, and Exported
  // reads it back from there.
  for (const burn::Drive& drive : drives)
    Drives->addItem(QString::fromStdString(burn::DriveLabel(drive)), PathText(drive.Device));
  Status->setText(drives.empty() ? "cdrdao findet keinen Brenner. Das Gerät kann oben "
                                   "eingetragen werden, etwa /dev/sr0."
                                 : "Bereit. „Simulieren“ prüft alles, ohne zu brennen.");
  // Ready even when no drive was found: the box is then empty and both burn buttons stay off until
  // a device is typed in.
  SetStage(Stage::Ready);
}

void BurnDialog::OfferFallback() {
  Drives->setEnabled(false);
  // The order of the list decides: the first program found is taken and the rest are not looked
  // for.
  for (const burn::Fallback& fallback : burn::Fallbacks()) {
    const QString path = QStandardPaths::findExecutable(QString::fromStdString(fallback.Program));
    if (path.isEmpty()) continue;
    fallback_ = fallback;
    fallbackPath_ = path;
    break;
  }
  SimulateButton->setVisible(false);
  BurnButton->setVisible(false);
  // With no program at all the stage still becomes Ready. The three action buttons are hidden by
  // now, so closing is all that is left to do.
  if (!fallback_) {
    Status->setText(MissingText());
    SetStage(Stage::Ready);
    return;
  }
  const QString name = QString::fromStdString(fallback_->Name);
  // arg replaces every %1, so the one call fills in the name at both places.
  Status->setText(QString("cdrdao ist nicht installiert (Debian-Paket „cdrdao“). Die CD kann "
                          "stattdessen mit %1 gebrannt werden: die Titel werden dafür "
                          "exportiert und %1 mit ihnen in dieser Reihenfolge gestartet.")
                      .arg(name));
  HandOverButton->setText("An " + name + " übergeben");
  HandOverButton->setVisible(true);
  SetStage(Stage::Ready);
}

// Shared by StartRun and HandOver, which must have set folder_ before, as its path is read here.
// The check box is read here too, on the main thread, and the worker gets the result in its own
// request. done receives the report and, for a failed export, an empty list of files.
void BurnDialog::Export(std::function<void(disc::ExportReport, std::vector<std::string>)> done) {
  Progress->setValue(0);
  Progress->setFormat("Die CD wird vorbereitet… %p %");
  disc::ExportRequest request = disc::ExportRequestOf(disc_, PathBytes(folder_->path()), {});
  request.WithCdText = CdText->isChecked();
  request.Frames = frames_;
  progress_.Restart();
  RunOnPool(
      pool_, this,
      [this, request = std::move(request)]() mutable {
        // The proposal is worked out on the worker as well, so the window does not wait for it. It
        // uses request.Paths, which the first ExportRequestOf has filled. If it raises, the export
        // goes on without CD-TEXT instead of failing.
        try {
          // The text the user wrote over what the tags propose.
          request.CdText =
              disc::ExportRequestOf(disc_, request.Folder, disc::ProposeCdText(request.Paths, ""))
                  .CdText;
        } catch (...) {
          request.WithCdText = false;
        }
        return ExportSafely(
            request, [this](double fraction) { return progress_.Report(Progress, fraction); });
      },
      [done = std::move(done)](const disc::ExportReport& report) {
        // The files in the disc's order, as the sheets name them.
        done(report, report.Ok ? report.Files : std::vector<std::string>{});
      });
}

void BurnDialog::StartRun(burn::Mode mode) {
  // The same conditions that enable the buttons, apart from the drive, checked again for a call
  // that does not come from a click.
  if (stage_ != Stage::Ready || cdrdao_.isEmpty()) return;
  mode_ = mode;
  // QTemporaryDir replaces the XXXXXX with random characters, so each run gets a folder of its
  // own.
  folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/sonelka-brennen-XXXXXX");
  if (!folder_->isValid()) {
    Status->setText("Kein temporärer Ordner: " + folder_->errorString());
    folder_.reset();
    return;
  }
  // Kept as text because RunEnded drops folder_, while RunFolder still has to answer after the
  // run.
  runFolder_ = folder_->path();
  Log->clear();
  SetStage(Stage::Exporting);
  Status->setText("Die CD wird vorbereitet…");
  Export([this](const disc::ExportReport& report, const std::vector<std::string>&) {
    Exported(report);
  });
}

void BurnDialog::Exported(const disc::ExportReport& report) {
  if (!report.Ok) {
    // A failed export ends through RunEnded like a failed burn, which also removes the folder.
    // Either sign of a stop counts as cancelled, so a user who cancelled is not shown an error.
    RunEnded(false, report.Cancelled || progress_.Stopped(), QString::fromStdString(report.Error),
             {});
    return;
  }
  for (const std::string& note : report.Notes) Log->appendPlainText(QString::fromStdString(note));
  // A listed drive gives its device path, not its label. Typing over the box can leave the index
  // on the old item, so the item's text is compared with the box: pick the first drive, then type
  // /dev/sr1, and the texts differ, so /dev/sr1 is used.
  const QVariant device = Drives->currentData();
  const QString chosen = Drives->currentIndex() >= 0 &&
                                 Drives->itemText(Drives->currentIndex()) == Drives->currentText()
                             ? device.toString()
                             : Drives->currentText().trimmed();
  // Remembered for VerifyDialog, which RunEnded opens on the same drive.
  device_ = chosen;
  burn::Command command;
  try {
    // Only a real burn is read back: a simulation leaves nothing on the disc to check, so the box
    // has no effect there.
    const bool readBack = mode_ == burn::Mode::Write && VerifyAfter->isChecked();
    command = burn::CdrdaoCommand(mode_, PathBytes(chosen), report.TocPath, !readBack);
  } catch (const std::exception& e) {
    RunEnded(false, false, QString::fromLocal8Bit(e.what()), {});
    return;
  }
  SetStage(Stage::Writing);
  Progress->setValue(0);
  Progress->setFormat("%p %");
  Status->setText(mode_ == burn::Mode::Simulate ? "cdrdao simuliert das Brennen…"
                                                : "cdrdao brennt die CD…");
  Log->appendPlainText("cdrdao " + Arguments(command).join(' '));
  // The folder is cdrdao's working directory and must last until Ended. The arguments go over as a
  // list; the joined line above is for the log alone.
  run_->Start(cdrdao_, Arguments(command), folder_->path());
}

void BurnDialog::Progressed(double fraction, double secondsLeft) {
  Progress->setValue(static_cast<int>(fraction * kProgressSteps));
  const QString left = secondsLeft < 0
                           ? QString("Restzeit wird ermittelt…")
                           : "noch " + QString::fromStdString(burn::ClockText(secondsLeft));
  // Only the time left is put in here; %p stays in the format, and the bar replaces it with the
  // percentage.
  Progress->setFormat("%p % – " + left);
}

// The common end of a failed export, a cancelled run and a finished cdrdao. The folder and the
// stage are settled before any message is shown, and cancelled is looked at before ok.
void BurnDialog::RunEnded(bool ok, bool cancelled, const QString& why, const QStringList& tail) {
  ClearFolder();
  SetStage(Stage::Ready);
  if (cancelled) {
    Progress->setFormat(QString());
    Status->setText("Abgebrochen.");
    return;
  }
  if (ok) {
    Progress->setValue(kProgressSteps);
    Progress->setFormat("%p %");
    const QString done = mode_ == burn::Mode::Simulate
                             ? "Die Simulation ist gelungen: die CD kann gebrannt werden."
                             : "Die CD ist gebrannt.";
    Status->setText(done);
    // The box has been locked since StartRun, so it gives the same answer here as it did in
    // Exported.
    if (mode_ == burn::Mode::Write && VerifyAfter->isChecked()) {
      // Beside this dialog, on the window: it reads the disc just burnt.
      auto* verify = new VerifyDialog(disc_, CdText->isChecked(), device_, parentWidget());
      // open returns at once, so the new dialog has to delete itself when closed. Its parent is
      // this dialog's parent, so it can outlive this one.
      verify->setAttribute(Qt::WA_DeleteOnClose);
      verify->open();
      return;
    }
    platform::ShowMessage(done.toStdString());
    return;
  }
  QString text = (mode_ == burn::Mode::Simulate ? "Die Simulation ist fehlgeschlagen. "
                                                : "Das Brennen ist fehlgeschlagen. ") +
                 why;
  // The tail is empty when the export failed or cdrdao printed nothing; the heading is then left
  // out too.
  if (!tail.isEmpty()) text += "\n\ncdrdao meldete zuletzt:\n" + tail.join('\n');
  Status->setText(text);
  platform::ShowMessage(text.toStdString());
}

void BurnDialog::HandOver() {
  if (stage_ != Stage::Ready || !fallback_) return;
  // These programs burn every file handed over whole: a title that is a
  // piece of its file would come out as all of it, once for each piece.
  for (std::size_t i = 0; i < disc_.Titles.size(); ++i) {
    const disc::TitleSource& source = disc_.Titles[i].Source;
    // Both values 0 stand for a whole file. A title with First 0 and Frames 1000 is a piece
    // although it starts at the beginning, and it stops the hand-over.
    if (source.First == 0 && source.Frames == 0) continue;
    const QString text = QString(
                             "%1 brennt jede Datei ganz, Titel %2 ist aber nur ein Stück seiner "
                             "Datei. Bitte cdrdao installieren (Paket „cdrdao“): es brennt die "
                             "Stücke, wie die Liste sie zeigt.")
                             .arg(QString::fromStdString(fallback_->Name))
                             .arg(i + 1);
    Status->setText(text);
    platform::ShowMessage(text.toStdString());
    return;
  }
  // Kept: the burning program reads the files after this dialog is gone.
  folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/sonelka-cd-XXXXXX");
  if (!folder_->isValid()) {
    Status->setText("Kein Ordner für den Export: " + folder_->errorString());
    folder_.reset();
    return;
  }
  folder_->setAutoRemove(false);
  runFolder_ = folder_->path();
  SetStage(Stage::HandingOver);
  Status->setText("Die CD wird vorbereitet…");
  Export([this](const disc::ExportReport& report, const std::vector<std::string>& files) {
    HandedOver(report, files);
  });
}

void BurnDialog::HandedOver(const disc::ExportReport& report,
                            const std::vector<std::string>& files) {
  const QString name = QString::fromStdString(fallback_->Name);
  // Copied before folder_ is reset: the path is still needed as the program's working directory
  // and in the last message.
  const QString folder = folder_->path();
  SetStage(Stage::Ready);
  if (!report.Ok) {
    folder_->setAutoRemove(true);  // nothing of use in it
    folder_.reset();
    Progress->setFormat(QString());
    if (report.Cancelled) {
      Status->setText("Abgebrochen.");
      return;
    }
    const QString text = QString::fromStdString(report.Error);
    Status->setText(text);
    platform::ShowMessage(text.toStdString());
    return;
  }
  // Auto-remove is off on this path, so this frees the object only and the files stay.
  folder_.reset();
  Progress->setValue(kProgressSteps);
  Progress->setFormat(QString());
  const burn::Command command = burn::FallbackCommand(*fallback_, files);
  // Detached, so the burning program does not end with this dialog.
  if (!QProcess::startDetached(fallbackPath_, Arguments(command), folder)) {
    const QString text = name + " kann nicht gestartet werden.";
    Status->setText(text);
    platform::ShowMessage(text.toStdString());
    return;
  }
  Status->setText(QString("%1 ist gestartet, mit den %2 Titeln der Liste. Die exportierten "
                          "Dateien liegen in %3.")
                      .arg(name)
                      .arg(files.size())
                      .arg(folder));
}

void BurnDialog::ClearFolder() {
  folder_.reset();  // removes it with all it holds, unless it was handed over
}

// Escape and the window's close button come here as well as the button. While work is under way
// this only asks it to stop and leaves the dialog open; the callback at the end sets Ready, and
// the next call closes.
void BurnDialog::reject() {
  switch (stage_) {
    case Stage::Exporting:
    case Stage::HandingOver:
      progress_.Stop();
      Status->setText("Wird abgebrochen…");
      return;
    case Stage::Writing:
      Status->setText("Wird abgebrochen…");
      // Stopping cdrdao can take until its grace period ends, and a second request would change
      // nothing.
      CloseButton->setEnabled(false);
      run_->Cancel();
      return;
    // A scan does not hold the dialog open; the destructor kills it if it is still running.
    case Stage::Scanning:
    case Stage::Ready:
      break;
  }
  QDialog::reject();
}

}  // namespace sonelka

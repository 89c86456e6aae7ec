/*
 * Shows a window that compares a burnt disc or an image with a playlist's disc. Start runs Compare
 * on the dialog's pool with copies of the choices, and its Outcome comes back to Done, which fills
 * in the report. busy_ ties the two together: SetBusy sets the controls by it, Start refuses a
 * second run, ShowTimeLeft works only during one, and reject stops the run instead of closing the
 * window.
 */
#include "app/VerifyDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/PathText.h"
#include "app/PoolTask.h"
#include "burn/CdrdaoOutput.h"
#include "disc/ChoicesExport.h"
#include "platform/qt/QtMessageBox.h"
#include "verify/Verify.h"

namespace sonelka {
namespace {

struct Outcome {
  std::string Text, Summary;
  bool Passed = false;
};

// On the pool: everything raised becomes the outcome's words.
Outcome Compare(const disc::DiscChoices& disc, bool withCdText, const std::string& source,
                const std::function<bool(double)>& progress) {
  try {
    disc::ExportRequest request = disc::ExportRequestOf(disc, "", {});
    // Built in two passes: the proposal for the CD-Text needs the paths, which only the first
    // request supplies. Of the second request just the CdText is kept.
    request.CdText = disc::ExportRequestOf(disc, "", disc::ProposeCdText(request.Paths, "")).CdText;
    request.WithCdText = withCdText;
    const verify::VerifyReport report =
        verify::VerifyDisc(source, verify::ExpectedDiscOf(request), progress);
    return {verify::ReportText(report), verify::SummaryText(report), report.Passed()};
  } catch (const std::exception& e) {
    const std::string text = std::string("Die CD ließ sich nicht prüfen: ") + e.what();
    return {text, text, false};
  }
}

}  // namespace

VerifyDialog::VerifyDialog(disc::DiscChoices disc, bool withCdText, const QString& source,
                           QWidget* parent)
    : QDialog(parent), disc_(std::move(disc)), withCdText_(withCdText) {
  // One thread, so comparisons never overlap.
  pool_.setMaxThreadCount(1);
  setWindowTitle("CD prüfen");
  BuildControls();
  for (const std::string& drive : verify::Drives()) Source->addItem(PathText(drive));
  if (!source.isEmpty()) Source->setCurrentText(source);
  // Sets the buttons' first state, which depends on the text just filled in.
  SetBusy(false);
  if (!source.isEmpty()) Start();
}

// The running task uses progress_ and the progress bar through this, so the wait must come before
// either is destroyed. Stopping first keeps that wait short; clear drops a task that has not
// begun.
VerifyDialog::~VerifyDialog() {
  progress_.Stop();
  pool_.clear();
  pool_.waitForDone();
}

void VerifyDialog::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  auto* row = new QHBoxLayout;
  Source = new QComboBox(this);
  Source->setEditable(true);  // a drive libcdio does not list, or an image, can be named
  Source->lineEdit()->setPlaceholderText("/dev/sr0");
  Source->setMinimumContentsLength(32);
  row->addWidget(Source, 1);
  ImageButton = new QPushButton("Abbild…", this);
  row->addWidget(ImageButton);
  form->addRow("Laufwerk:", row);
  layout->addLayout(form);
  Status = new QLabel("Liest die CD und vergleicht sie Sample für Sample mit der Liste.", this);
  Status->setWordWrap(true);
  Status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(Status);
  Progress = new QProgressBar(this);
  Progress->setRange(0, kProgressSteps);
  Progress->setValue(0);
  Progress->setFormat(QString());
  layout->addWidget(Progress);
  Report = new QPlainTextEdit(this);
  Report->setReadOnly(true);
  layout->addWidget(Report, 1);
  auto* buttons = new QDialogButtonBox(this);
  VerifyButton = buttons->addButton("Prüfen", QDialogButtonBox::ActionRole);
  CloseButton = buttons->addButton("Schließen", QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  connect(VerifyButton, &QPushButton::clicked, this,
          [this] { platform::qt::RunHandler([this] { Start(); }); });
  connect(CloseButton, &QPushButton::clicked, this, &VerifyDialog::reject);
  connect(ImageButton, &QPushButton::clicked, this, [this] {
    const QString image = QFileDialog::getOpenFileName(this, "CD-Abbild wählen", QString(),
                                                       "CD-Abbilder (*.cue *.toc *.nrg)");
    if (!image.isEmpty()) Source->setCurrentText(image);
  });
  // Called with the unchanged busy_ just to enable or disable the Verify button for the new text.
  connect(Source, &QComboBox::currentTextChanged, this, [this] { SetBusy(busy_); });
  connect(Progress, &QProgressBar::valueChanged, this, [this](int steps) { ShowTimeLeft(steps); });
  setMinimumSize(560, 360);
}

void VerifyDialog::SetBusy(bool busy) {
  busy_ = busy;
  // A source of spaces alone counts as empty, as it does in Start.
  VerifyButton->setEnabled(!busy && !Source->currentText().trimmed().isEmpty());
  Source->setEnabled(!busy);
  ImageButton->setEnabled(!busy);
  CloseButton->setText(busy ? "Abbrechen" : "Schließen");
}

void VerifyDialog::Start() {
  const QString source = Source->currentText().trimmed();
  if (busy_ || source.isEmpty()) return;
  SetBusy(true);
  passed_ = false;
  Report->clear();
  Status->setText("Die CD in " + source + " wird gelesen und verglichen…");
  // If this moves the bar, ShowTimeLeft is called with 0 and returns, so the format set next stays
  // until the first real step.
  Progress->setValue(0);
  Progress->setFormat("%p % – Restzeit wird ermittelt…");
  progress_.Restart();
  clock_.start();
  RunOnPool(
      pool_, this,
      [this, disc = disc_, withCdText = withCdText_, path = PathBytes(source)] {
        return Compare(disc, withCdText, path,
                       [this](double fraction) { return progress_.Report(Progress, fraction); });
      },
      [this](const Outcome& outcome) { Done(outcome.Text, outcome.Summary, outcome.Passed); });
}

// Assumes the rest goes as fast as the part done: a quarter of the steps after 30 s gives 30 *
// 0.75 / 0.25 = 90 s left. Zero steps return early, as they would divide by zero.
void VerifyDialog::ShowTimeLeft(int steps) {
  if (!busy_ || steps <= 0) return;
  const double fraction = static_cast<double>(steps) / kProgressSteps;
  const double elapsed = static_cast<double>(clock_.elapsed()) / 1000.0;
  const double left = elapsed * (1 - fraction) / fraction;
  Progress->setFormat("%p % – noch " + QString::fromStdString(burn::ClockText(left)));
}

void VerifyDialog::Done(const std::string& text, const std::string& summary, bool passed) {
  // Must come before the bar is filled below: setValue calls ShowTimeLeft, which would put a
  // remaining time back into the cleared format while busy_ still held.
  SetBusy(false);
  passed_ = passed;
  Report->setPlainText(QString::fromStdString(text));
  Status->setText(QString::fromStdString(summary));
  Progress->setFormat(QString());
  // Otherwise the bar stays where the comparison ended.
  if (passed) Progress->setValue(kProgressSteps);
}

// Also reached by Escape and the window's close button. During a comparison it only asks for the
// stop and leaves the dialog open; Done ends the busy state, and the next call closes the window.
void VerifyDialog::reject() {
  if (busy_) {
    progress_.Stop();
    Status->setText("Wird abgebrochen…");
    return;
  }
  QDialog::reject();
}

}  // namespace sonelka

#include "app/ExportDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "app/CdTextTable.h"
#include "app/ExportCommand.h"
#include "app/PathText.h"
#include "app/PlaylistInfo.h"
#include "app/PoolTask.h"
#include "disc/ChoicesExport.h"
#include "platform/MessageHook.h"
#include "platform/qt/QtMessageBox.h"

namespace sonelka {

namespace {

// The target box's lowest value, shown as "Median der Liste".
constexpr double kMedianTarget = -41.0;

// One name for each title, in the order of the table's rows.
QStringList FileNames(const disc::DiscChoices& choices) {
  QStringList names;
  for (const disc::DiscTitleChoice& title : choices.Titles)
    names << QFileInfo(PathText(title.Source.Path)).fileName();
  return names;
}

// What the user wrote: a field as the tags propose it is no choice.
void Choose(std::string& chosen, const std::string& shown, const std::string& proposed) {
  // With "Walzer" proposed, an unchanged "Walzer" is stored as "", while "Walzer 2" is stored as
  // written. A later change of the tag can thus still reach a field the user left alone.
  chosen = shown == proposed ? std::string() : shown;
}

}  // namespace

std::string ExportDialog::ReportText(const disc::ExportReport& report, const QString& folder) {
  return ExportReportText(report, PathBytes(folder));
}

ExportDialog::ExportDialog(PlaylistInfo& disc, QString folder, QWidget* parent,
                           std::function<void()> editDisc)
    : QDialog(parent),
      disc_(&disc),
      choices_(disc.Disc().Choices()),
      frames_(CountedFrames(disc.Disc())),
      folder_(std::move(folder)) {
  for (std::size_t i = 0; i < disc.Disc().Count(); ++i) ids_.push_back(disc.Disc().At(i).Id);
  pool_.setMaxThreadCount(1);
  setWindowTitle("Für das Brennen exportieren");
  auto* layout = new QVBoxLayout(this);
  auto* where = new QLabel("Ordner: " + folder_, this);
  where->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(where);
  CdText = new QCheckBox("CD-TEXT", this);
  CdText->setChecked(true);
  layout->addWidget(CdText);
  Table = new CdTextTable(this);
  Table->setEnabled(false);
  // Written in the disc window; shown here as the export will write it.
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(Table, 1);
  if (editDisc) {
    EditButton = new QPushButton("CD-TEXT bearbeiten…", this);
    EditButton->setAutoDefault(false);
    connect(EditButton, &QPushButton::clicked, this,
            [editDisc] { platform::qt::RunHandler(editDisc); });
    layout->addWidget(EditButton, 0, Qt::AlignLeft);
  }
  connect(CdText, &QCheckBox::toggled, this,
          [this](bool on) { Table->setEnabled(on && proposed_ && !exporting_); });
  AddLoudnessRow(*layout);
  status_ = new QLabel("Die Angaben der Titel werden gelesen…", this);
  layout->addWidget(status_);
  Progress = new QProgressBar(this);
  Progress->setRange(0, kProgressSteps);
  Progress->setValue(0);
  Progress->setVisible(false);
  layout->addWidget(Progress);
  auto* buttons = new QDialogButtonBox(this);
  ExportButton = buttons->addButton("Exportieren", QDialogButtonBox::AcceptRole);
  CancelButton = buttons->addButton("Abbrechen", QDialogButtonBox::RejectRole);
  ExportButton->setEnabled(false);
  connect(ExportButton, &QPushButton::clicked, this,
          [this] { platform::qt::RunHandler([this] { Start(); }); });
  connect(CancelButton, &QPushButton::clicked, this, &ExportDialog::reject);
  layout->addWidget(buttons);
  resize(560, 420);
  Propose();
}

ExportDialog::~ExportDialog() {
  if (disc_) disc_->Disc().Unlisten(listenKey_);
  progress_.Stop();
  pool_.clear();
  pool_.waitForDone();
}

void ExportDialog::AddLoudnessRow(QVBoxLayout& layout) {
  auto* row = new QHBoxLayout;
  MatchLoudness = new QCheckBox("Lautheit angleichen", this);
  MatchLoudness->setToolTip(
      "Titel, die mehr als 0,5 LU vom Ziel abweichen, werden als angeglichene Kopien "
      "exportiert; der True Peak bleibt höchstens bei -1 dBTP.");
  TargetLufs = new QDoubleSpinBox(this);
  TargetLufs->setDecimals(1);
  TargetLufs->setSingleStep(0.5);
  TargetLufs->setSuffix(" LUFS");
  // The lowest value stands for the median: the usual choice, no figure to know.
  TargetLufs->setRange(kMedianTarget, -5.0);
  TargetLufs->setSpecialValueText("Median der Liste");
  // Without a stored target the box starts at its minimum and so shows the special text; a stored
  // value outside the range is moved to the nearer end.
  TargetLufs->setValue(choices_.TargetLufs.value_or(kMedianTarget));
  MatchLoudness->setChecked(choices_.MatchLoudness);
  TargetLufs->setEnabled(choices_.MatchLoudness);
  connect(MatchLoudness, &QCheckBox::toggled, TargetLufs, &QWidget::setEnabled);
  row->addWidget(MatchLoudness);
  row->addWidget(new QLabel("Ziel:", this));
  row->addWidget(TargetLufs);
  row->addStretch(1);
  layout.addLayout(row);
}

void ExportDialog::Propose() {
  // The task works on its own copy of the paths and touches no widget; its result reaches the
  // table through ShowProposal.
  RunOnPool(
      pool_, this,
      [paths = disc::SourcePaths(choices_)] {
        disc::CdTextProposal text;
        // A failure must still yield a result: otherwise ShowProposal would not run, proposed_
        // would stay false and the export button disabled. The list then holds one empty entry for
        // each title.
        try {
          // No list name: the disc's title falls back to the titles' folder.
          text = disc::ProposeCdText(paths, "");
        } catch (...) {
          text.Tracks.resize(paths.size());  // no memory for tags: the user writes them
        }
        return text;
      },
      [this](const disc::CdTextProposal& text) { ShowProposal(text); });
}

void ExportDialog::ShowProposal(const disc::CdTextProposal& text) {
  tags_ = text;
  {
    const QSignalBlocker quiet(Table);
    Table->SetText(disc::ChosenCdText(choices_, text), FileNames(choices_));
  }
  connect(Table, &QTableWidget::itemChanged, this, [this] { KeepEdits(); });
  listenKey_ = disc_ ? disc_->Disc().Listen([this](const disc::DiscChange& change) {
    using Kind = disc::DiscChange::Kind;
    if (change.What == Kind::Choice || change.What == Kind::Disc) FollowDisc();
  })
                     : 0;
  proposed_ = true;
  Table->setEnabled(CdText->isChecked());
  ExportButton->setEnabled(true);
  status_->setText(QString("%1 Titel").arg(choices_.Titles.size()));
}

// Into the disc's model at once: an edit outlives the dialog however it
// closes. A title removed from the list meanwhile takes its text with it.
void ExportDialog::KeepEdits() {
  if (!disc_) return;
  const bool was = std::exchange(keeping_, true);
  KeepEditsNow();
  keeping_ = was;
}

void ExportDialog::KeepEditsNow() {
  disc::DiscModel& model = disc_->Disc();
  const disc::CdTextProposal shown = Table->Text();
  disc::CdTextFields discText = model.DiscText();
  Choose(discText.Title, shown.Disc.Title, tags_.Disc.Title);
  Choose(discText.Performer, shown.Disc.Performer, tags_.Disc.Performer);
  model.SetDiscText(discText);
  for (std::size_t i = 0; i < ids_.size() && i < shown.Tracks.size(); ++i) {
    const disc::ModelTitle* title = model.Find(ids_[i]);
    if (!title) continue;
    disc::CdTextFields text = title->Choice.Text;
    const disc::CdTextEntry proposed =
        i < tags_.Tracks.size() ? tags_.Tracks[i] : disc::CdTextEntry{};
    Choose(text.Title, shown.Tracks[i].Title, proposed.Title);
    Choose(text.Performer, shown.Tracks[i].Performer, proposed.Performer);
    model.SetText(ids_[i], text);
  }
}

void ExportDialog::FollowDisc() {
  if (!disc_ || exporting_ || keeping_) return;
  const disc::DiscModel& model = disc_->Disc();
  choices_.Text = model.DiscText();
  for (std::size_t i = 0; i < ids_.size() && i < choices_.Titles.size(); ++i) {
    if (const disc::ModelTitle* title = model.Find(ids_[i]))
      choices_.Titles[i].Text = title->Choice.Text;
  }
  const QSignalBlocker quiet(Table);
  Table->SetText(disc::ChosenCdText(choices_, tags_), FileNames(choices_));
}

void ExportDialog::Start() {
  // A second call during an export, or one before the tags are read, does nothing.
  if (exporting_ || !proposed_) return;
  exporting_ = true;
  ExportButton->setEnabled(false);
  CdText->setEnabled(false);
  Table->setEnabled(false);
  MatchLoudness->setEnabled(false);
  TargetLufs->setEnabled(false);
  status_->setText("Wird exportiert…");
  Progress->setVisible(true);
  // Changes go into a copy; choices_ stays as it was when the dialog opened.
  disc::DiscChoices choices = choices_;
  choices.MatchLoudness = MatchLoudness->isChecked();
  if (TargetLufs->value() > kMedianTarget) choices.TargetLufs = TargetLufs->value();
  disc::ExportRequest request = disc::ExportRequestOf(choices, PathBytes(folder_), Table->Text());
  request.WithCdText = CdText->isChecked();
  // Empty unless the length of every title was known at opening.
  request.Frames = frames_;
  RunOnPool(
      pool_, this,
      [this, request = std::move(request)] {
        // Runs on the pool thread, so the callback hands the fraction to progress_ instead of
        // setting the bar itself.
        return ExportSafely(
            request, [this](double fraction) { return progress_.Report(Progress, fraction); });
      },
      [this](const disc::ExportReport& report) { Ended(report); });
}

void ExportDialog::Ended(const disc::ExportReport& report) {
  // Cleared before the message box, so that a reject from here on closes the dialog instead of
  // asking for a cancel.
  exporting_ = false;
  // Close first: the box then stands over the window, not over this.
  hide();
  // After a cancel the user knows the outcome, so no box appears; success and failure are both
  // reported.
  if (!report.Cancelled) platform::ShowMessage(ReportText(report, folder_));
  // hide() sets no result; done does, and it also closes the dialog, which lets a dialog marked
  // WA_DeleteOnClose be freed.
  done(report.Ok ? Accepted : Rejected);
}

// The cancel button, Escape and the window's close button all end up here. During an export the
// dialog only asks for a stop and stays open, because the task still uses it; Ended closes it once
// the task has returned.
void ExportDialog::reject() {
  if (exporting_) {
    progress_.Stop();
    CancelButton->setEnabled(false);
    status_->setText("Wird abgebrochen…");
    return;
  }
  QDialog::reject();
}

}  // namespace sonelka

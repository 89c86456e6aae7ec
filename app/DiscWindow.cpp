#include "app/DiscWindow.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <unordered_map>

#include "app/CdTexts.h"
#include "app/DiscTable.h"
#include "app/MarksPanel.h"
#include "app/PlaylistInfo.h"
#include "app/PoolTask.h"
#include "disc/Export.h"
#include "platform/qt/QtMessageBox.h"

namespace sonelka {

namespace {

struct Proposal {
  std::vector<disc::TitleId> Ids;
  disc::CdTextProposal Text;
};

}  // namespace

DiscWindow::DiscWindow(PlaylistInfo& playlist, QWidget* parent)
    : QDialog(parent), playlist_(playlist) {
  pool_.setMaxThreadCount(1);
  setWindowTitle("CD bearbeiten");
  table_ = new DiscTable(playlist_, undo_, aliases_, this);
  auto* layout = new QVBoxLayout(this);
  auto* fields = new QFormLayout;
  DiscTitle = new QLineEdit(this);
  DiscPerformer = new QLineEdit(this);
  fields->addRow("Titel der CD:", DiscTitle);
  fields->addRow("Interpret der CD:", DiscPerformer);
  Catalogue = new QLineEdit(this);
  Catalogue->setPlaceholderText("13 Ziffern (EAN-13), z. B. 4006381333931");
  fields->addRow("Katalognummer:", Catalogue);
  layout->addLayout(fields);
  Tracks = new QTableView(this);
  Tracks->setModel(table_);
  Tracks->verticalHeader()->setVisible(false);
  Tracks->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  Tracks->horizontalHeader()->setStretchLastSection(true);
  Tracks->setSelectionBehavior(QAbstractItemView::SelectRows);
  Tracks->setSelectionMode(QAbstractItemView::SingleSelection);
  // Not any key: "M" and "I" set marks and index points where the table has
  // the focus.
  Tracks->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);
  const int widths[DiscTable::kColumns] = {36, 170, 130, 80, 80, 90, 90, 130, 90};
  for (int column = 0; column < DiscTable::kColumns; ++column)
    Tracks->setColumnWidth(column, widths[column]);
  Marks = new MarksPanel(playlist_, undo_, aliases_, this);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(Tracks);
  split->addWidget(Marks);
  split->setStretchFactor(0, 3);
  split->setStretchFactor(1, 2);
  layout->addWidget(split, 1);
  Message = new QLabel(this);
  Message->setWordWrap(true);
  QPalette warning = Message->palette();
  warning.setColor(QPalette::WindowText, WarningColour());
  Message->setPalette(warning);
  layout->addWidget(Message);
  auto* buttons = new QDialogButtonBox(this);
  // Enter belongs to the field being typed in, not to this button.
  QPushButton* close = buttons->addButton("Schließen", QDialogButtonBox::RejectRole);
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  layout->addWidget(buttons);

  QAction* undo = undo_.createUndoAction(this, "Rückgängig");
  undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  QAction* redo = undo_.createRedoAction(this, "Wiederholen");
  redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  addAction(undo);
  addAction(redo);
  QAction* mark = new QAction("Marke beim Gehörten", this);
  mark->setShortcut(QKeySequence(Qt::Key_M));
  connect(mark, &QAction::triggered, this,
          [this] { platform::qt::RunHandler([this] { Marks->MarkHeard(); }); });
  addAction(mark);
  QAction* index = new QAction("Indexpunkt beim Gehörten", this);
  index->setShortcut(QKeySequence(Qt::Key_I));
  connect(index, &QAction::triggered, this,
          [this] { platform::qt::RunHandler([this] { Marks->IndexHeard(); }); });
  addAction(index);

  connect(table_, &DiscTable::refused, this, &DiscWindow::Say);
  connect(Marks, &MarksPanel::refused, this, &DiscWindow::Say);
  connect(Tracks->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &DiscWindow::ShowSelected);
  connect(table_, &QAbstractItemModel::modelReset, this, &DiscWindow::ShowSelected);
  connect(table_, &QAbstractItemModel::dataChanged, Marks, &MarksPanel::Refresh);
  connect(&undo_, &QUndoStack::indexChanged, this, [this] { Message->clear(); });
  connect(table_, &DiscTable::discChanged, this, &DiscWindow::ShowDisc);
  connect(table_, &DiscTable::titlesChanged, this, &DiscWindow::Propose);
  connect(Catalogue, &QLineEdit::editingFinished, this, [this] {
    // A number refused stays to be mended; one taken is shown as burnt.
    if (table_->SetCatalogue(Catalogue->text())) {
      Catalogue->setModified(false);
      ShowDisc();
    }
  });
  for (auto [edit, performer] : {std::pair{DiscTitle, false}, std::pair{DiscPerformer, true}}) {
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, performer] {
      edit->setModified(false);
      table_->SetDiscField(performer, edit->text());
    });
  }
  for (QLineEdit* field : findChildren<QLineEdit*>()) field->installEventFilter(this);
  resize(980, 680);
  ShowSelected();
  ShowDisc();
  Propose();
}

// The window's undo, not the line's: what a field held is on the window's
// stack once it is taken.
bool DiscWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
        key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z)) {
      event->ignore();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

DiscWindow::~DiscWindow() {
  // A field losing its focus as the children go would still hand in its
  // text, to a window no longer there.
  for (QLineEdit* field : findChildren<QLineEdit*>()) {
    field->removeEventFilter(this);
    field->disconnect();
  }
  pool_.clear();
  pool_.waitForDone();
}

void DiscWindow::Say(const QString& why) { Message->setText(why); }

void DiscWindow::SetPlayer(PlayerHooks player) { Marks->SetPlayer(std::move(player)); }

// The recording stays in view when the rows change under it (a split).
void DiscWindow::ShowSelected() {
  const QModelIndex current = Tracks->currentIndex();
  if (!current.isValid()) {
    const std::optional<std::size_t> index = playlist_.Disc().IndexOf(shown_);
    if (index) {
      Tracks->setCurrentIndex(table_->index(static_cast<int>(*index), DiscTable::kTitle));
      return;  // shown by the change of row
    }
  }
  shown_ = table_->IdAt(current.isValid() ? current.row() : 0);
  Marks->Show(shown_);
}

void DiscWindow::ShowDisc() {
  for (auto [edit, performer] : {std::pair{DiscTitle, false}, std::pair{DiscPerformer, true}}) {
    const QString shown = table_->DiscField(performer);
    // Not over what the user is typing there.
    if (edit->text() != shown && !edit->isModified()) edit->setText(shown);
  }
  const QString catalogue = QString::fromStdString(playlist_.Disc().Catalogue());
  if (Catalogue->text() != catalogue && !Catalogue->isModified()) Catalogue->setText(catalogue);
}

// One proposal at a time; titles that come meanwhile are asked for after it.
void DiscWindow::Propose() {
  if (proposing_) {
    proposeAgain_ = true;
    return;
  }
  proposing_ = true;
  const disc::DiscModel& model = playlist_.Disc();
  Proposal asked;
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < model.Count(); ++i) {
    asked.Ids.push_back(model.At(i).Id);
    paths.push_back(model.At(i).Choice.Source.Path);
  }
  RunOnPool(
      pool_, this,
      [asked = std::move(asked), paths = std::move(paths)]() mutable {
        try {
          // No list name: the disc's title falls back to the titles' folder.
          asked.Text = disc::ProposeCdText(paths, "");
        } catch (...) {
          asked.Text = {};  // no memory for tags: the user writes them
        }
        asked.Text.Tracks.resize(asked.Ids.size());
        return asked;
      },
      [this](const Proposal& proposal) {
        std::unordered_map<disc::TitleId, disc::CdTextEntry> tracks;
        for (std::size_t i = 0; i < proposal.Ids.size(); ++i)
          tracks[proposal.Ids[i]] = proposal.Text.Tracks[i];
        table_->SetProposal(tracks, proposal.Text.Disc);
        proposing_ = false;
        proposed_ = true;
        if (proposeAgain_) {
          proposeAgain_ = false;
          Propose();
        }
      });
}

}  // namespace sonelka

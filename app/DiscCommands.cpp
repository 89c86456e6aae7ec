/*
 * Turns the playlist's disc commands into dialogs over the window. A menu entry or its key runs a
 * handler through RunHandler; the handler first asks SayIfEmpty, then hands the dialog the disc's
 * current titles and returns while the dialog stays open. The disc editor differs: it opens on an
 * empty list too, and one window is reused for as long as it is open.
 */
#include "app/DiscCommands.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>

#include "app/BurnDialog.h"
#include "app/DiscWindow.h"
#include "app/ExportDialog.h"
#include "app/PathText.h"
#include "app/PlaylistInfo.h"
#include "app/QelMMP2.h"  // StartDir
#include "app/VerifyDialog.h"
#include "platform/MessageHook.h"
#include "platform/qt/QtMessageBox.h"

namespace sonelka {

std::vector<std::int64_t> CountedFrames(const disc::DiscModel& disc) {
  std::vector<std::int64_t> frames;
  frames.reserve(disc.Count());
  for (std::size_t i = 0; i < disc.Count(); ++i) {
    const TitleInfo& info = disc.At(i).Facts;
    const bool counted = info.State == TitleInfo::Reading::Known || info.ExportOnly;
    // One title without a count empties the whole result, because entry i stands for title i and a
    // gap would shift those after it.
    if (!counted) return {};
    frames.push_back(info.Frames);
  }
  return frames;
}

DiscCommands::DiscCommands(QWidget* window, PlaylistInfo& playlist, QMenu* menu, QObject* parent)
    : QObject(parent), window_(window), playlist_(playlist) {
  QAction* edit = menu->addAction("CD bearbeiten…", this,
                                  [this] { platform::qt::RunHandler([this] { EditDisc(); }); });
  edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  QAction* exportAction = menu->addAction("Für das Brennen exportieren…", this, [this] {
    platform::qt::RunHandler([this] { ExportDialog(); });
  });
  exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  QAction* burn =
      menu->addAction("Brennen…", this, [this] { platform::qt::RunHandler([this] { Burn(); }); });
  burn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  menu->addAction("CD prüfen…", this,
                  [this] { platform::qt::RunHandler([this] { VerifyDialog(); }); });
  // The window's keys wherever the focus is in it.
  window_->addAction(edit);
  // "CD prüfen…" has no key and so stays in the menu alone.
  window_->addAction(exportAction);
  window_->addAction(burn);
}

// True means that the user has been told and the caller must stop.
bool DiscCommands::SayIfEmpty() const {
  if (playlist_.Disc().Count() > 0) return false;
  platform::ShowMessage("Die Abspielliste ist leer: es gibt nichts zu brennen.");
  return true;
}

void DiscCommands::EditDisc() {
  // The window deletes itself on closing and the QPointer then turns null, so the next call builds
  // a new one. It takes the player hooks here: hooks set while it is open reach the next window.
  if (!editor_) {
    editor_ = new DiscWindow(playlist_, window_);
    editor_->SetPlayer(player_);
    editor_->setAttribute(Qt::WA_DeleteOnClose);
  }
  editor_->show();
  editor_->raise();
  editor_->activateWindow();
}

DiscCommands::~DiscCommands() { delete editor_.data(); }

DiscWindow* DiscCommands::Editor() const { return editor_; }

void DiscCommands::ExportDialog() {
  if (SayIfEmpty()) return;
  const QString start = lastFolder_.isEmpty() ? PathText(StartDir) : lastFolder_;
  const QString folder =
      QFileDialog::getExistingDirectory(window_, "Für das Brennen exportieren", start);
  // A cancelled folder dialog gives an empty string; the folder remembered from before is kept.
  if (folder.isEmpty()) return;
  lastFolder_ = folder;
  ExportTo(folder);
}

void DiscCommands::ExportTo(const QString& folder) {
  if (SayIfEmpty()) return;
  // The namespace is spelled out because inside this class plain ExportDialog names the method.
  auto* dialog = new sonelka::ExportDialog(playlist_, QDir(folder).absolutePath(), window_,
                                           [this] { EditDisc(); });
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void DiscCommands::Burn() {
  if (SayIfEmpty()) return;
  // Comes before the titles are read and the dialog is built, so that a directly connected window
  // has stopped playback by then.
  emit stopPlayback();
  const disc::DiscModel& disc = playlist_.Disc();
  auto* dialog = new BurnDialog(disc::ChoicesOf(disc), CountedFrames(disc), window_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void DiscCommands::VerifyDialog() {
  if (SayIfEmpty()) return;
  auto* dialog = new sonelka::VerifyDialog(disc::ChoicesOf(playlist_.Disc()), true, {}, window_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace sonelka

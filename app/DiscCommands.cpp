#include "app/DiscCommands.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>

#include "app/BurnDialog.h"
#include "app/ExportDialog.h"
#include "app/PathText.h"
#include "app/PlaylistInfo.h"
#include "app/QelMMP2.h"
#include "platform/MessageHook.h"
#include "platform/qt/QtMessageBox.h"

namespace sonelka {

namespace {

// The lengths the window counted, when it knows every one.
std::vector<std::int64_t> KnownFrames(const std::vector<TitleInfo>& infos) {
  std::vector<std::int64_t> frames;
  for (const TitleInfo& info : infos) {
    const bool counted = info.State == TitleInfo::Reading::Known || info.ExportOnly;
    if (!counted) return {};
    frames.push_back(info.Frames);
  }
  return frames;
}

}  // namespace

disc::DiscChoices ChoicesOf(const DiscList& list) {
  disc::DiscChoices choices;
  for (const std::string& path : list.Paths) choices.Titles.push_back({{path, 0, 0}, {}, 0, {}});
  choices.DefaultPause = list.Pause;
  return choices;
}

DiscCommands::DiscCommands(TForm1* form, QMenu* menu, QObject* parent)
    : QObject(parent), form_(form) {
  QAction* exportAction = menu->addAction("Für das Brennen exportieren…", this, [this] {
    platform::qt::RunHandler([this] { ExportDialog(); });
  });
  exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  QAction* burn =
      menu->addAction("Brennen…", this, [this] { platform::qt::RunHandler([this] { Burn(); }); });
  burn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  // The window's keys wherever the focus is in it.
  form_->addAction(exportAction);
  form_->addAction(burn);
}

DiscList DiscCommands::List() const {
  DiscList list;
  std::vector<TitleInfo> infos;
  const QListWidget* playlist = form_->ListBox1;
  for (int row = 0; row < playlist->count(); ++row) {
    const QListWidgetItem* item = playlist->item(row);
    list.Paths.push_back(PathBytes(item->text()));
    infos.push_back(form_->Playlist().InfoOf(item));
  }
  list.Pause = form_->Playlist().Pause();
  list.Frames = KnownFrames(infos);
  return list;
}

bool DiscCommands::SayIfEmpty() const {
  if (form_->ListBox1->count() > 0) return false;
  platform::ShowMessage("Die Abspielliste ist leer: es gibt nichts zu brennen.");
  return true;
}

void DiscCommands::ExportDialog() {
  if (SayIfEmpty()) return;
  const QString start = lastFolder_.isEmpty() ? PathText(StartDir) : lastFolder_;
  const QString folder =
      QFileDialog::getExistingDirectory(form_, "Für das Brennen exportieren", start);
  if (folder.isEmpty()) return;
  lastFolder_ = folder;
  ExportTo(folder);
}

void DiscCommands::ExportTo(const QString& folder) {
  if (SayIfEmpty()) return;
  auto* dialog = new sonelka::ExportDialog(List(), QDir(folder).absolutePath(), form_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void DiscCommands::Burn() {
  if (SayIfEmpty()) return;
  emit stopPlayback();
  auto* dialog = new BurnDialog(List(), form_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

}  // namespace sonelka

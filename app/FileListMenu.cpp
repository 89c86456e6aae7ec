/*
 * Ties a checkable menu entry to the list's extra masks and to the settings file. The constructor
 * applies the stored choice; each later toggle runs SetAllAudio, which changes the list first and
 * then writes, so a failed write leaves the list as chosen.
 */
#include "app/FileListMenu.h"

#include <QAction>
#include <QMenu>

#include "app/AudioFiles.h"
#include "app/FileListBox.h"
#include "app/QelMMP2.h"  // IniManager
#include "platform/IniFile.h"
#include "platform/MessageHook.h"

namespace sonelka {

namespace {

bool StoredAllAudio() {
  if (IniManager.FileName.empty()) return false;
  return platform::GetPrivateProfileString(FileListMenu::kIniSection, FileListMenu::kAllAudioKey,
                                           "0", IniManager.FileName) == "1";
}

}  // namespace

FileListMenu::FileListMenu(TFileListBox* files, QObject* parent) : QObject(parent), files_(files) {
  auto* menu = new QMenu(files);
  allAudio_ = menu->addAction("Alle Audiodateien zeigen");
  allAudio_->setCheckable(true);
  allAudio_->setChecked(StoredAllAudio());
  files->SetOtherMasks(allAudio_->isChecked() ? OtherAudioMasks() : QStringList());
  // Connected after setChecked, so restoring the stored choice does not write it back.
  connect(allAudio_, &QAction::toggled, this, [this](bool on) { SetAllAudio(on); });
  files->setContextMenuPolicy(Qt::CustomContextMenu);
  // A scroll area reports this point in its viewport's coordinates, hence the mapping through
  // viewport().
  connect(files, &QWidget::customContextMenuRequested, this,
          [files, menu](const QPoint& at) { menu->popup(files->viewport()->mapToGlobal(at)); });
}

void FileListMenu::SetAllAudio(bool on) {
  files_->SetOtherMasks(on ? OtherAudioMasks() : QStringList());
  if (IniManager.FileName.empty()) return;  // no settings file in this run
  try {
    platform::TIniFile(IniManager.FileName).WriteString(kIniSection, kAllAudioKey, on ? "1" : "0");
  } catch (const std::exception& e) {
    // The choice holds for this run.
    platform::ShowMessage(e.what());
  }
}

}  // namespace sonelka

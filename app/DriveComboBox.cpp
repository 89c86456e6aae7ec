/*
 * Lists the volumes with their root as item data and keeps this box and the folder list on the
 * same drive. A user's choice goes through SetDrive to the folder list; the way back is the list's
 * Changed signal, which ShowDriveOf turns into a selection. setCurrentIndex does not emit
 * activated, so the two directions do not set each other off.
 */
#include "app/DriveComboBox.h"

#include <QStyle>

#include "app/DirectoryListBox.h"
#include "platform/Exception.h"
#include "platform/qt/QtMessageBox.h"

TDriveComboBox::TDriveComboBox(sonelka::Volumes volumes, QWidget* parent)
    : QComboBox(parent), volumes_(std::move(volumes)) {
  const QIcon icon = style()->standardIcon(QStyle::SP_DriveHDIcon);
  for (const sonelka::Volumes::Volume& volume : volumes_.List())
    addItem(icon, volume.Caption, volume.Root);
  // activated: only the user's choices, not the box following the folder list.
  connect(this, &QComboBox::activated, this, &TDriveComboBox::UserChose);
}

void TDriveComboBox::SetDirList(TDirectoryListBox* dirList) {
  dirList_ = dirList;
  connect(dirList_, &TDirectoryListBox::Changed, this,
          [this] { ShowDriveOf(dirList_->Directory()); });
}

QString TDriveComboBox::Drive() const { return currentData().toString(); }

void TDriveComboBox::SetDrive(const QString& root) {
  const int index = findData(root);
  if (index < 0) throw EInOutError(("Das Laufwerk " + root + " ist nicht bereit").toStdString());
  setCurrentIndex(index);
  if (!dirList_) return;
  try {
    dirList_->SetDrive(root);
  } catch (...) {
    // The box has already moved to the new drive; it goes back to where the folder list still is,
    // and the error travels on to the caller.
    ShowDriveOf(dirList_->Directory());
    throw;
  }
}

void TDriveComboBox::ShowDriveOf(const QString& folder) {
  const int index = findData(volumes_.DriveOf(folder));
  // A folder on no listed volume leaves the selection as it is.
  if (index >= 0) setCurrentIndex(index);
}

void TDriveComboBox::UserChose(int index) {
  const QString root = itemData(index).toString();
  platform::qt::RunHandler([&] { SetDrive(root); });
}

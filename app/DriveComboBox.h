#pragma once
// The drive combo box: lists the mounted volumes and keeps the linked folder
// list on the chosen one. Main thread only.
#include <QComboBox>
#include <QString>

#include "app/Volumes.h"

class TDirectoryListBox;

class TDriveComboBox : public QComboBox {
  Q_OBJECT

 public:
  TDriveComboBox(sonelka::Volumes volumes, QWidget* parent = nullptr);

  // The folder list moved to the drive chosen here; this box follows the
  // drive of every folder that list shows.
  void SetDirList(TDirectoryListBox* dirList);

  const sonelka::Volumes& Volumes() const { return volumes_; }
  // Root of the drive shown, "" when none.
  QString Drive() const;
  // Selects a drive (a volume root) and moves the folder list to that
  // drive's current folder. Raises EInOutError for a drive that is unknown or
  // cannot be entered; the box then still shows the folder list's drive.
  void SetDrive(const QString& root);

 private:
  void ShowDriveOf(const QString& folder);
  void UserChose(int index);

  sonelka::Volumes volumes_;
  TDirectoryListBox* dirList_ = nullptr;
};

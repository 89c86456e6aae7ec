#pragma once
// The folder list: the chain of folders from the drive's root down to the
// current folder, then the current folder's subfolders, sorted. A
// double-click or Enter on an entry enters it. Main thread only.
#include <QHash>
#include <QListWidget>
#include <QString>
#include <string>

#include "app/Volumes.h"

class TFileListBox;

class TDirectoryListBox : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int PathRole = Qt::UserRole;

  TDirectoryListBox(sonelka::Volumes volumes, QWidget* parent = nullptr);

  // The file list that is pointed at every folder shown here.
  void SetFileList(TFileListBox* fileList) { fileList_ = fileList; }

  // Full path of the current folder, without a trailing "/" except for "/";
  // "" until a folder has been entered.
  const QString& Directory() const { return directory_; }
  // Root of the volume holding the current folder.
  QString Drive() const { return volumes_.DriveOf(directory_); }

  // Enters a folder (an absolute path). Entering the current folder changes
  // nothing. Raises EInOutError when the folder cannot be entered; then
  // nothing changes.
  void SetDirectory(const QString& path);
  // Enters the drive's current folder: the one shown last on that volume in
  // this run, else its root. Nothing happens when it is the current drive.
  // Raises EInOutError for an unknown drive or one that cannot be entered.
  void SetDrive(const QString& root);
  // Re-reads the entries. A current folder that has vanished gives way to
  // its nearest ancestor that still exists.
  void Refresh();

 signals:
  // After every change of folder and every refresh, once the file list
  // shows the new folder.
  void Changed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void EnterItem(QListWidgetItem* item);
  void Show(const QString& folder);

  sonelka::Volumes volumes_;
  TFileListBox* fileList_ = nullptr;
  QString directory_;
  QHash<QString, QString> lastFolderOfDrive_;  // drive root -> folder shown last
};

// The error of a folder that cannot be entered.
std::string CannotEnterFolderText(const QString& folder);

#pragma once
// The file list: the names of a folder's regular files that match a mask
// (without regard to case), or any further masks given, sorted. Main
// thread only.
#include <QListWidget>
#include <QString>
#include <QStringList>

class TFileListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit TFileListBox(QWidget* parent = nullptr);

  const QString& Mask() const { return mask_; }
  void SetMask(const QString& mask);
  // Names listed beside those of the mask (none by default); shown at once.
  void SetOtherMasks(const QStringList& masks);
  const QStringList& OtherMasks() const { return otherMasks_; }
  const QString& Directory() const { return directory_; }
  // Shows the matching files of `folder`, re-read even when it is shown
  // already; a folder that cannot be read shows no files.
  void SetDirectory(const QString& folder);
  // Full path of the selected file, or "" when none is selected.
  QString FileName() const;

 signals:
  void DblClick();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QString mask_ = "*.wav";
  QStringList otherMasks_;
  QString directory_;
};

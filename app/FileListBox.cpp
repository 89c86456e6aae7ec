/*
 * Lists the names the folder scan returns and builds the full path of the selected one. Both mask
 * setters store their masks and, once a folder is shown, reload it through SetDirectory; before
 * that the masks wait for the first folder.
 */
#include "app/FileListBox.h"

#include "app/FolderScan.h"

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
}

void TFileListBox::SetMask(const QString& mask) {
  mask_ = mask;
  if (!directory_.isEmpty()) SetDirectory(directory_);
}

void TFileListBox::SetOtherMasks(const QStringList& masks) {
  otherMasks_ = masks;
  if (!directory_.isEmpty()) SetDirectory(directory_);
}

void TFileListBox::SetDirectory(const QString& folder) {
  const QStringList names =
      otherMasks_.isEmpty() ? sonelka::ListMatchingFiles(folder, mask_)
                            : sonelka::ListMatchingFiles(folder, QStringList{mask_} + otherMasks_);
  // Kept even when the scan found nothing, so a later mask change reads the same folder again.
  directory_ = folder;
  setUpdatesEnabled(false);
  clear();
  addItems(names);
  setUpdatesEnabled(true);
}

QString TFileListBox::FileName() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  if (selected.isEmpty()) return {};
  return sonelka::JoinPath(directory_, selected.first()->text());
}

void TFileListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);
  emit DblClick();
}

/*
 * Shows one folder as an indented list and moves to another when an entry is entered.
 * SetDirectory, SetDrive and Refresh each settle on a folder first and then hand it to Show, which
 * alone changes directory_, rebuilds the entries, points the file list at the folder and emits
 * Changed. User input arrives through EnterItem, which runs SetDirectory inside RunHandler.
 */
#include "app/DirectoryListBox.h"

#include <QKeyEvent>
#include <QStyle>

#include "app/FileListBox.h"
#include "app/FolderScan.h"
#include "app/ListItemDelegate.h"
#include "platform/Exception.h"
#include "platform/qt/QtMessageBox.h"

namespace {

std::string DriveNotReadyText(const QString& root) {
  return ("Das Laufwerk " + root + " ist nicht bereit").toStdString();
}

// The folders from the drive's root down to `folder`, root first.
QStringList ChainFromRoot(const QString& root, const QString& folder) {
  QStringList chain;
  // Walks upwards and prepends, so root "/media/x" and folder "/media/x/a/b" give "/media/x",
  // "/media/x/a", "/media/x/a/b". The test for "/" ends the loop even when root is not among the
  // ancestors.
  for (QString step = folder;; step = sonelka::ParentFolder(step)) {
    chain.prepend(step);
    if (step == root || step == "/") break;
  }
  return chain;
}

}  // namespace

TDirectoryListBox::TDirectoryListBox(sonelka::Volumes volumes, QWidget* parent)
    : QListWidget(parent), volumes_(std::move(volumes)) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QListWidget::itemDoubleClicked, this, &TDirectoryListBox::EnterItem);
}

void TDirectoryListBox::SetDirectory(const QString& path) {
  const QString folder = sonelka::CleanFolderPath(path);
  // The isEmpty test keeps an empty path from passing as the current folder before one has been
  // entered.
  if (!directory_.isEmpty() && folder == directory_) return;
  // Both checks come before Show, so a throw leaves the list, directory_ and the file list as they
  // were.
  if (volumes_.DriveOf(folder).isEmpty() || !sonelka::CanEnterFolder(folder)) {
    throw EInOutError(CannotEnterFolderText(path));
  }
  Show(folder);
}

void TDirectoryListBox::SetDrive(const QString& root) {
  if (!directory_.isEmpty() && root == Drive()) return;
  const bool known = std::any_of(volumes_.List().begin(), volumes_.List().end(),
                                 [&](const sonelka::Volumes::Volume& v) { return v.Root == root; });
  if (!known || !sonelka::CanEnterFolder(root)) throw EInOutError(DriveNotReadyText(root));
  // A folder remembered on that drive may have gone since; then its root.
  const QString last = lastFolderOfDrive_.value(root);
  Show(!last.isEmpty() && sonelka::CanEnterFolder(last) ? last : root);
}

void TDirectoryListBox::Refresh() {
  if (directory_.isEmpty()) return;
  // Climbs one folder at a time and stops at "/" at the latest, whether or not that can be
  // entered.
  QString folder = directory_;
  while (!sonelka::CanEnterFolder(folder) && folder != "/") folder = sonelka::ParentFolder(folder);
  // Goes to Show directly: SetDirectory returns early for an unchanged folder, and nothing would
  // be read again.
  Show(folder);
}

void TDirectoryListBox::Show(const QString& folder) {
  // Everything is read before the first member changes; an exception up to here leaves the old
  // list standing.
  const QStringList subfolders = sonelka::ListSubfolders(folder);
  const QString root = volumes_.DriveOf(folder);
  const QStringList chain = ChainFromRoot(root, folder);
  directory_ = folder;
  lastFolderOfDrive_.insert(root, folder);

  setUpdatesEnabled(false);
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  const auto add = [&](const QIcon& icon, const QString& text, const QString& path, int level) {
    // With the list as its parent the item is added at once and belongs to the list; the next
    // clear() deletes it.
    auto* item = new QListWidgetItem(icon, text, this);
    item->setData(PathRole, path);
    item->setData(sonelka::ListItemDelegate::IndentRole, level);
  };
  for (int level = 0; level < chain.size(); ++level) {
    const QString& step = chain[level];
    // The root shows its whole path, the steps below it only their last part: "/media/x/a" becomes
    // "a".
    add(open, level == 0 ? step : step.mid(step.lastIndexOf('/') + 1), step, level);
  }
  for (const QString& name : subfolders)
    add(closed, name, sonelka::JoinPath(folder, name), static_cast<int>(chain.size()));
  // Selects the current folder, the last entry of the chain: with a chain of 3 that is row 2, and
  // the subfolders start at row 3.
  setCurrentRow(static_cast<int>(chain.size()) - 1);
  setUpdatesEnabled(true);

  if (fileList_) fileList_->SetDirectory(folder);
  emit Changed();
}

void TDirectoryListBox::EnterItem(QListWidgetItem* item) {
  if (!item) return;
  // The path is copied out first, because SetDirectory leads to clear(), which deletes the item.
  const QString path = item->data(PathRole).toString();
  platform::qt::RunHandler([&] { SetDirectory(path); });
}

std::string CannotEnterFolderText(const QString& folder) {
  return ("Das Verzeichnis " + folder + " kann nicht geöffnet werden").toStdString();
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    EnterItem(currentItem());
    return;
  }
  QListWidget::keyPressEvent(event);
}

#include "app/PlaylistInput.h"

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

#include "app/AudioFiles.h"
#include "app/FileListBox.h"
#include "app/PathText.h"
#include "app/PlaylistCommands.h"
#include "app/ProjectCommands.h"
#include "platform/qt/QtMessageBox.h"

namespace sonelka {

namespace {

bool IsEnter(const QKeyEvent* key) {
  return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// The mask as the file list applies it: the whole name, without regard to
// case. Built once a drop: building it costs more than matching.
QRegularExpression MaskPattern(const QString& mask) {
  return QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive);
}

// The path a file URL names. A file manager sends a name that is not UTF-8
// percent-encoded byte for byte, and QUrl keeps it so; toLocalFile() would
// put U+FFFD in place of such a byte.
QString LocalPath(const QUrl& url) {
  if (!url.host().isEmpty()) return url.toLocalFile();  // "//host/…"
  return PathText(
      QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
}

bool IsRegularFile(const QString& path) {
  struct stat info {};
  return ::stat(PathBytes(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The path of a dropped title (or playlist or project file, when asked), or "" for
// anything else.
QString TitlePath(const QUrl& url, const QRegularExpression& mask, bool lists = false) {
  if (!url.isLocalFile()) return {};
  // The form the file list gives: no "." or "..", no doubled "/".
  const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(LocalPath(url)));
  const QString name = ReadablePath(path.mid(path.lastIndexOf('/') + 1));
  const bool wanted = mask.match(name).hasMatch() || IsOtherAudioFile(name) ||
                      (lists && (IsPlaylistFile(name) || IsDiscFile(name)));
  if (!wanted || !IsRegularFile(path)) return {};
  return path;
}

bool HasTitle(const QList<QUrl>& urls, const QString& mask) {
  const QRegularExpression pattern = MaskPattern(mask);
  return std::any_of(urls.begin(), urls.end(),
                     [&](const QUrl& url) { return !TitlePath(url, pattern, true).isEmpty(); });
}

// The row of an entry dragged in this process, or -1.
int DraggedRow(const QDropEvent* drag) {
  const QList<QByteArray> parts = drag->mimeData()->data(kPlaylistRowMime).split(':');
  bool pid = false, row = false;
  if (parts.size() != 2 || parts[0].toLongLong(&pid) != QCoreApplication::applicationPid() ||
      !pid) {
    return -1;
  }
  const int dragged = parts[1].toInt(&row);
  return row ? dragged : -1;
}

bool IsEntryDrag(const QDropEvent* drag) { return drag->mimeData()->hasFormat(kPlaylistRowMime); }

}  // namespace

QByteArray EntryDragData(int row) {
  return QByteArray::number(QCoreApplication::applicationPid()) + ':' + QByteArray::number(row);
}

namespace {

QStringList Dropped(const QList<QUrl>& urls, const QString& mask, bool lists) {
  const QRegularExpression pattern = MaskPattern(mask);
  QStringList titles;
  for (const QUrl& url : urls) {
    const QString path = TitlePath(url, pattern, lists);
    if (!path.isEmpty()) titles << path;
  }
  return titles;
}

}  // namespace

QStringList DroppedTitles(const QList<QUrl>& urls, const QString& mask) {
  return Dropped(urls, mask, false);
}

QStringList DroppedFiles(const QList<QUrl>& urls, const QString& mask) {
  return Dropped(urls, mask, true);
}

PlaylistInput::PlaylistInput(TFileListBox* files, QListWidget* playlist, PlaylistActions actions)
    : files_(files), playlist_(playlist), actions_(std::move(actions)) {
  files_->installEventFilter(this);
  playlist_->installEventFilter(this);
  // Drops arrive at the list's viewport, not at the list.
  playlist_->viewport()->installEventFilter(this);
  playlist_->setAcceptDrops(true);
  playlist_->viewport()->setAcceptDrops(true);
}

bool PlaylistInput::eventFilter(QObject* watched, QEvent* event) {
  if (watched == files_) return FileListKey(event);
  if (watched == playlist_) return PlaylistKey(event);
  if (watched == playlist_->viewport()) return PlaylistMouse(event) || PlaylistDrop(event);
  return false;
}

bool PlaylistInput::FileListKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress || !IsEnter(static_cast<QKeyEvent*>(event))) return false;
  platform::qt::RunHandler([this] { actions_.AddFromFileList(); });
  return true;
}

bool PlaylistInput::PlaylistKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() == Qt::AltModifier &&
      (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
    const int step = key->key() == Qt::Key_Up ? -1 : +1;
    platform::qt::RunHandler([&] { actions_.MoveSelected(step); });
    return true;
  }
  if (key->key() != Qt::Key_Delete) return false;
  platform::qt::RunHandler([this] { actions_.DeleteSelected(); });
  return true;
}

bool PlaylistInput::PlaylistDrop(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
      // Looked at once: a drag of many files is not stat'ed at every move.
      dragHasTitles_ =
          HasTitle(static_cast<QDropEvent*>(event)->mimeData()->urls(), files_->Mask());
      [[fallthrough]];
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (IsEntryDrag(drag) && DraggedRow(drag) >= 0) {
        drag->setDropAction(Qt::MoveAction);
        drag->accept();
      } else if (dragHasTitles_) {
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (IsEntryDrag(drop)) return DropEntry(drop);
      const QStringList files = DroppedFiles(drop->mimeData()->urls(), files_->Mask());
      const bool hasList = std::any_of(files.begin(), files.end(), [](const QString& file) {
        return IsPlaylistFile(file) || IsDiscFile(file);
      });
      if (hasList) {
        // As Ctrl+O or Ctrl+Shift+O: read and checked off the main thread.
        actions_.AddPaths(files);
      } else {
        // One by one, as if each were picked and added: each its own handler run.
        for (const QString& title : files) {
          platform::qt::RunHandler([&] { actions_.AddTitle(title); });
        }
      }
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      return true;
    }
    default:
      return false;
  }
}

// Starts dragging an entry once a left press has moved far enough; the
// press itself stays the list's, so that it selects as before.
bool PlaylistInput::PlaylistMouse(QEvent* event) {
  QListWidget* list = playlist_;
  if (event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    pressedRow_ = mouse->button() == Qt::LeftButton ? list->indexAt(mouse->pos()).row() : -1;
    pressedAt_ = mouse->pos();
    return false;
  }
  if (event->type() == QEvent::MouseButtonRelease) pressedRow_ = -1;
  if (event->type() != QEvent::MouseMove || pressedRow_ < 0) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (!(mouse->buttons() & Qt::LeftButton) ||
      (mouse->pos() - pressedAt_).manhattanLength() < QApplication::startDragDistance()) {
    return false;
  }
  auto* mime = new QMimeData;
  mime->setData(kPlaylistRowMime, EntryDragData(pressedRow_));
  pressedRow_ = -1;
  auto* drag = new QDrag(list->viewport());
  drag->setMimeData(mime);
  drag->exec(Qt::MoveAction);
  return true;
}

// The row an entry dropped at `at` goes to: before the entry under the
// upper half of a row, after it under the lower half, last below them all;
// counted in the list as it will be.
int PlaylistInput::DropRow(const QPoint& at) const {
  QListWidget* list = playlist_;
  const QModelIndex index = list->indexAt(at);
  if (!index.isValid()) return list->count();
  const QRect rect = list->visualRect(index);
  return index.row() + (at.y() >= rect.center().y() ? 1 : 0);
}

bool PlaylistInput::DropEntry(QDropEvent* drop) {
  const int from = DraggedRow(drop);
  if (from < 0) {
    drop->ignore();
    return true;
  }
  const int gap = DropRow(drop->position().toPoint());
  const int to = gap > from ? gap - 1 : gap;
  platform::qt::RunHandler([&] { actions_.MoveEntry(from, to); });
  // Not a move for the drag's source: the entry is moved already.
  drop->setDropAction(Qt::CopyAction);
  drop->accept();
  return true;
}

}  // namespace sonelka

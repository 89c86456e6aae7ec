#include "app/PlaylistInput.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>

#include "app/FileListBox.h"
#include "app/QelMMP2.h"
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

// The path of a dropped title, or "" for anything else.
QString TitlePath(const QUrl& url, const QRegularExpression& mask) {
  if (!url.isLocalFile()) return {};
  const QFileInfo file(url.toLocalFile());
  if (!mask.match(file.fileName()).hasMatch() || !file.isFile()) return {};
  // The form the file list gives: no "." or "..", no doubled "/".
  return QDir::cleanPath(file.absoluteFilePath());
}

bool HasTitle(const QList<QUrl>& urls, const QString& mask) {
  const QRegularExpression pattern = MaskPattern(mask);
  return std::any_of(urls.begin(), urls.end(),
                     [&](const QUrl& url) { return !TitlePath(url, pattern).isEmpty(); });
}

}  // namespace

QStringList DroppedTitles(const QList<QUrl>& urls, const QString& mask) {
  const QRegularExpression pattern = MaskPattern(mask);
  QStringList titles;
  for (const QUrl& url : urls) {
    const QString path = TitlePath(url, pattern);
    if (!path.isEmpty()) titles << path;
  }
  return titles;
}

PlaylistInput::PlaylistInput(TForm1* form) : form_(form) {
  form_->FileListBox1->installEventFilter(this);
  form_->ListBox1->installEventFilter(this);
  // Drops arrive at the list's viewport, not at the list.
  form_->ListBox1->viewport()->installEventFilter(this);
  form_->ListBox1->setAcceptDrops(true);
  form_->ListBox1->viewport()->setAcceptDrops(true);
}

bool PlaylistInput::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_->FileListBox1) return FileListKey(event);
  if (watched == form_->ListBox1) return PlaylistKey(event);
  if (watched == form_->ListBox1->viewport()) return PlaylistDrop(event);
  return false;
}

bool PlaylistInput::FileListKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress || !IsEnter(static_cast<QKeyEvent*>(event))) return false;
  platform::qt::RunHandler([this] { form_->AddButtonClick(form_->FileListBox1); });
  return true;
}

bool PlaylistInput::PlaylistKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete) return false;
  // As the button: a disabled "Del" takes no input.
  if (form_->DelButton->isEnabled()) {
    platform::qt::RunHandler([this] { form_->DelButtonClick(form_->DelButton); });
  }
  return true;
}

bool PlaylistInput::PlaylistDrop(QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
      // Looked at once: a drag of many files is not stat'ed at every move.
      dragHasTitles_ = HasTitle(static_cast<QDropEvent*>(event)->mimeData()->urls(),
                                form_->FileListBox1->Mask());
      [[fallthrough]];
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (dragHasTitles_) {
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
      } else {
        drag->ignore();
      }
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const QStringList titles =
          DroppedTitles(drop->mimeData()->urls(), form_->FileListBox1->Mask());
      // One by one, as if each were picked and added: each its own handler run.
      for (const QString& title : titles) {
        platform::qt::RunHandler([&] { form_->AddTitle(title); });
      }
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace sonelka

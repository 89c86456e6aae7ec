#pragma once
// Keyboard and mouse habits of the playlist: Enter in the file list adds
// like a double-click, Delete in the playlist deletes like "Del", WAV files
// dropped from a file manager are added one by one in the order dropped (a
// playlist file among them opens as with Ctrl+O), and an entry dragged
// within the playlist, or moved with Alt+Up and Alt+Down, goes to its new
// place. Each goes through the window's own handlers, so the enabled states
// stay those the handlers leave. Main thread only.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>

class QDropEvent;
class TForm1;

namespace sonelka {

class PlaylistInput : public QObject {
 public:
  // Installs itself on the form's file list and playlist; the form owns
  // it and deletes it before its controls.
  explicit PlaylistInput(TForm1* form);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FileListKey(QEvent* event);
  bool PlaylistKey(QEvent* event);
  bool PlaylistDrop(QEvent* event);
  bool PlaylistMouse(QEvent* event);
  bool DropEntry(QDropEvent* drop);
  int DropRow(const QPoint& at) const;

  TForm1* form_;
  bool dragHasTitles_ = false;  // the drag now over the playlist carries titles
  int pressedRow_ = -1;         // the entry under a left press, until a drag starts
  QPoint pressedAt_;
};

// An entry dragged within the playlist: its mime type and data, "<process
// id>:<row>", so that a drag from another Sonelka moves nothing here.
inline constexpr const char* kPlaylistRowMime = "application/x-sonelka-playlist-row";
QByteArray EntryDragData(int row);

// The local files among urls whose names match mask (without regard to
// case), in their order; folders, other files and remote URLs are left out.
QStringList DroppedTitles(const QList<QUrl>& urls, const QString& mask);
// As DroppedTitles, with playlist files (PlaylistCommands.h) kept in their places.
QStringList DroppedFiles(const QList<QUrl>& urls, const QString& mask);

}  // namespace sonelka

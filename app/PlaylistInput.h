#pragma once
// Keyboard and mouse habits of the playlist: Enter in the file list adds
// like a double-click, Delete in the playlist deletes like "Del", sound files
// dropped from a file manager are added one by one in the order dropped (a
// playlist file among them opens as with Ctrl+O, a project as with
// Ctrl+Shift+O), and an entry dragged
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
#include <functional>

class QDropEvent;
class QListWidget;
class TFileListBox;

namespace sonelka {

// What the keys, drops and drags ask of the window: its handlers.
struct PlaylistActions {
  std::function<void()> AddFromFileList;  // ">>"
  std::function<void()> DeleteSelected;   // "Del", where the button is on
  std::function<void(int step)> MoveSelected;
  std::function<void(int from, int to)> MoveEntry;
  std::function<void(const QString& title)> AddTitle;
  // Files with playlist or project files among them, read off the main thread.
  std::function<void(const QStringList& paths)> AddPaths;
};

class PlaylistInput : public QObject {
 public:
  // Installs itself on the file list and the playlist; the window owns it
  // and deletes it before its controls. Each action runs as a handler.
  PlaylistInput(TFileListBox* files, QListWidget* playlist, PlaylistActions actions);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FileListKey(QEvent* event);
  bool PlaylistKey(QEvent* event);
  bool PlaylistDrop(QEvent* event);
  bool PlaylistMouse(QEvent* event);
  bool DropEntry(QDropEvent* drop);
  int DropRow(const QPoint& at) const;

  TFileListBox* files_;
  QListWidget* playlist_;
  PlaylistActions actions_;
  bool dragHasTitles_ = false;  // the drag now over the playlist carries titles
  int pressedRow_ = -1;         // the entry under a left press, until a drag starts
  QPoint pressedAt_;
};

// An entry dragged within the playlist: its mime type and data, "<process
// id>:<row>", so that a drag from another Sonelka moves nothing here.
inline constexpr const char* kPlaylistRowMime = "application/x-sonelka-playlist-row";
QByteArray EntryDragData(int row);

// The local files among urls whose names match mask (without regard to
// case) or name another sound file (AudioFiles.h), in their order; folders,
// other files and remote URLs are left out.
QStringList DroppedTitles(const QList<QUrl>& urls, const QString& mask);
// As DroppedTitles, with playlist and project files (PlaylistCommands.h,
// ProjectCommands.h) kept in their places.
QStringList DroppedFiles(const QList<QUrl>& urls, const QString& mask);

}  // namespace sonelka

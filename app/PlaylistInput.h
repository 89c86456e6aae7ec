#pragma once
// Keyboard and mouse habits of the playlist: Enter in the file list adds
// like a double-click, Delete in the playlist deletes like "Del", and WAV
// files dropped from a file manager are added one by one in the order
// dropped. Each goes through the window's own handlers, so the enabled
// states stay those the handlers leave. Main thread only.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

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

  TForm1* form_;
  bool dragHasTitles_ = false;  // the drag now over the playlist carries titles
};

// The local files among urls whose names match mask (without regard to
// case), in their order; folders, other files and remote URLs are left out.
QStringList DroppedTitles(const QList<QUrl>& urls, const QString& mask);

}  // namespace sonelka

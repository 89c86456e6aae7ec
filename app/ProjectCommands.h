#pragma once
// The disc as a document: "Projekt speichern…" (Ctrl+Shift+S) and "Projekt
// öffnen…" (Ctrl+Shift+O), keys of the window and entries of the playlist's
// context menu. A project opened replaces the playlist, as a document
// replaces what a window showed: playback stops as Stop does, the list is
// emptied as "Alle löschen" empties it, then its titles are added as ">>"
// adds them. Sources that are missing are named in one question, which
// offers to look for them in a folder. Files are read, checked and searched
// off the main thread. Main thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "disc/Disc.h"
#include "disc/FileCheck.h"

class QMenu;
class QMessageBox;

#include "app/PlaylistCommands.h"

namespace sonelka {

class PlaylistInfo;

// The one place that knows how the window holds a disc: what a project
// keeps of it, and the window made to hold a project's choices.
disc::DiscChoices CurrentDiscChoices(PlaylistInfo& info);
void LoadDiscChoices(const PlaylistWindow& window, PlaylistCommands& commands,
                     const disc::DiscChoices& choices);

// A project file by its name: ".sonelka", in any case.
bool IsProjectFile(const QString& path);
// A CUE sheet or cdrdao TOC file by its name: ".cue" or ".toc", in any case.
// It opens as a project does: a disc in place of the playlist.
bool IsSheetFile(const QString& path);
// A project or a sheet: a disc that opens in place of the playlist.
bool IsDiscFile(const QString& path);

class ProjectCommands : public QObject {
  Q_OBJECT

 public:
  // Adds its actions to the window and to menu (the playlist's context
  // menu); opened projects' titles are added through commands.
  ProjectCommands(PlaylistWindow window, PlaylistCommands& commands, QMenu* menu, QObject* parent);
  // Stops the reads and searches under way and waits for them.
  ~ProjectCommands() override;

  // Writes the window's disc to projectPath; false after saying why, and a
  // file that was there stays as it was.
  bool Save(const QString& projectPath);
  // Opens the project (or sheet) at projectPath in place of the playlist;
  // one that cannot be read is shown and changes nothing. What a sheet
  // holds that the disc leaves out is named in one message. `then` runs once it
  // is opened, refused or the user cancelled.
  void Open(const QString& projectPath, std::function<void()> then = {});

  // Opened projects not done yet, an open question included (tests wait on it).
  int Pending() const { return pending_; }
  // The question about missing sources while it is open, else null.
  QMessageBox* MissingQuestion() const;
  // Asks the user for the folder to search; "" when none was chosen. A
  // file dialog (tests replace it).
  std::function<QString()> AskFolder;

 private:
  struct Opening {
    std::string Path;
    disc::DiscChoices Choices;
    std::vector<disc::UnreadableFile> Missing;  // in the order of the titles
    std::string Error;                          // the project was refused
    std::string Left;  // a sheet's: what the disc leaves out; empty for none
    std::function<void()> Then;
  };
  static void Read(Opening& opening);
  static void Search(Opening& opening, const std::string& folder, const std::atomic<bool>& stop);
  void Opened(Opening opening);
  void Ask(Opening opening);
  void SearchIn(Opening opening, const QString& folder);
  void Finish(Opening& opening);
  void OpenDialog();
  void SaveDialog();
  QString DialogFolder() const;

  PlaylistWindow window_;
  PlaylistCommands& commands_;
  QString lastFolder_;
  int pending_ = 0;  // main thread
  QPointer<QMessageBox> question_;
  std::atomic<bool> stop_{false};
  // Last member: destroyed first, so its wait ends every read before
  // anything a read touches goes.
  QThreadPool pool_;
};

}  // namespace sonelka

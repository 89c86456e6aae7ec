#pragma once
// The playlist as the CD's track list: its context menu and keys, opening
// and saving playlist files (M3U), files given to the program, the pause
// between tracks (kept in the INI's section "Abspielliste") and moving the
// selected entry. Lists are read and files checked off the main thread; the
// readable ones are then added in order through the same path as ">>", and
// what was left out is named in one message. Main thread only, except where
// a member says otherwise.
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "disc/Layout.h"

class QAction;
class QListWidget;
class QMenu;
class QWidget;

namespace sonelka {

class DiscCommands;
class PlaylistInfo;
class ProjectCommands;

// The window as the playlist's commands reach it.
struct PlaylistWindow {
  QWidget* Window = nullptr;  // holds the keys; the dialogs' parent
  QListWidget* Playlist = nullptr;
  PlaylistInfo* Info = nullptr;
  std::function<void(int from, int to)> MoveEntry;
  std::function<void(const QString& title)> AddTitle;  // as ">>" adds one
  // As clicks on Stop and "Alle löschen" would: each only where its button
  // is on.
  std::function<void()> StopAndClear;
  // The frame heard now of the file at path, while it plays or is paused.
  std::function<std::optional<std::int64_t>(const std::string& path)> HeardIn;
  // Plays a clip as "Übergang anhören" does; write makes it at the path given.
  std::function<void(const std::function<std::string(const std::string&)>& write)> PreviewClip;
};

class PlaylistCommands : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kIniSection = "Abspielliste";
  static constexpr const char* kPauseKey = "Pause";

  // The form owns this and deletes it before its controls.
  explicit PlaylistCommands(PlaylistWindow window);
  // Stops the reads under way and waits for them; their results are dropped.
  ~PlaylistCommands() override;

  // Adds files in order: each playlist file (.m3u8, .m3u) among them by its
  // entries, each other file as a title, as ">>" adds one. Relative paths
  // are taken from the current folder. A project (.sonelka) among them opens
  // as with Ctrl+Shift+O, the other files are added after its titles; only
  // the first project opens.
  void AddPaths(const QStringList& paths);
  // Adds titles already checked, in order, after those asked for before;
  // then runs `added` (a project's choices for the titles).
  void AddChecked(const std::vector<std::string>& paths, std::function<void()> added = {});
  // Writes the playlist to listPath; false after saying why, and nothing
  // is lost: the list stays, and a file that was there stays as it was.
  bool SaveList(const QString& listPath);
  // Chooses the pause between tracks and keeps it in the INI.
  void SetPause(disc::Pause pause);
  // Moves the selected entry one place up (-1) or down (+1).
  void MoveSelected(int step);

  // Requests whose files are not all added yet, projects opening included
  // (tests wait on it).
  int Pending() const;
  QMenu* Menu() const { return menu_; }
  // Export for burners and burning (a child of this).
  DiscCommands& Disc() const { return *disc_; }
  // Projects (a child of this).
  ProjectCommands& Projects() const { return *projects_; }

 private:
  struct Gathered {
    std::vector<std::string> Readable;
    std::string Message;  // empty when nothing was left out
  };
  static Gathered Gather(const std::vector<std::string>& paths, const std::atomic<bool>& stop);
  void Gotten(const Gathered& gathered, std::function<void()> added = {});
  void AddSome();
  void OpenDialog();
  void SaveDialog();
  void MakeMenu();
  void ShowPause();
  QString DialogFolder() const;

  PlaylistWindow window_;
  QMenu* menu_ = nullptr;  // owned by the form's playlist
  QAction* pauseTwo_ = nullptr;
  QAction* pauseNone_ = nullptr;
  DiscCommands* disc_ = nullptr;
  ProjectCommands* projects_ = nullptr;
  QString lastListFolder_;
  std::deque<QString> toAdd_;  // main thread; readable titles not added yet
  // Main thread; what runs at each empty entry of toAdd_ (a request's end).
  std::deque<std::function<void()>> whenAdded_;
  int pending_ = 0;      // main thread
  bool adding_ = false;  // main thread; AddSome is posted
  std::atomic<bool> stop_{false};
  // Last member: destroyed first, so its wait ends every read before
  // anything a read touches goes.
  QThreadPool pool_;
};

// A playlist file by its name: ".m3u8" or ".m3u", in any case.
bool IsPlaylistFile(const QString& path);

}  // namespace sonelka

/*
 * Builds the playlist's context menu and carries out its commands: opening and saving lists,
 * moving the selected title, and the pause between titles, which is kept in the settings file.
 * Paths to add go through AddPaths, which hands a disc file to ProjectCommands and has a pool
 * thread expand and check the rest in Gather. Gotten then queues the readable titles in toAdd_,
 * and AddSome feeds them to the window in short turns on the main thread. Each request raises
 * pending_ once and puts one end mark into toAdd_ with one entry in whenAdded_; the mark lowers
 * pending_ again, so these must stay paired.
 */
#include "app/PlaylistCommands.h"

#include <unistd.h>

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

#include "app/DiscCommands.h"
#include "app/PathText.h"
#include "app/PlaylistInfo.h"
#include "app/PoolTask.h"
#include "app/ProjectCommands.h"
#include "app/QelMMP2.h"  // StartDir
#include "disc/FileCheck.h"
#include "disc/M3u.h"
#include "platform/IniFile.h"
#include "platform/MessageHook.h"
#include "platform/qt/QtMessageBox.h"

namespace sonelka {

namespace {

// Titles are added for this long in one turn of the event loop: a list of
// 100,000 keeps the window answering while it fills, and the playlist's
// view, which lays all its rows out again after a turn that added some,
// does so a few dozen times rather than hundreds.
constexpr auto kAddingPerTurn = std::chrono::milliseconds(15);
// Files checked between two looks at whether to stop.
constexpr std::size_t kCheckedPerStep = 256;

std::string Encoded(const QString& path) { return PathBytes(path); }
QString Decoded(const std::string& path) { return PathText(path); }

// The current folder as the file system names it: QDir::current() would
// lose a byte of a name that is not UTF-8.
QString CurrentFolder() {
  // getcwd fails when the folder's path does not fit into PATH_MAX bytes or the folder is gone;
  // Qt's own answer then has to do.
  std::string folder(PATH_MAX, '\0');
  if (::getcwd(folder.data(), folder.size()) == nullptr) return QDir::currentPath();
  // Cuts the buffer at the terminating NUL; otherwise the padding zeros would become part of the
  // path.
  folder.resize(std::strlen(folder.c_str()));
  return Decoded(folder);
}

const char* PauseValue(disc::Pause pause) { return pause == disc::Pause::None ? "0" : "2"; }

// Only a stored "0" means no pause. A missing key, any other value or a run without a settings
// file gives two seconds.
disc::Pause StoredPause() {
  if (IniManager.FileName.empty()) return disc::Pause::TwoSeconds;
  const std::string value = platform::GetPrivateProfileString(
      PlaylistCommands::kIniSection, PlaylistCommands::kPauseKey, "2", IniManager.FileName);
  return value == "0" ? disc::Pause::None : disc::Pause::TwoSeconds;
}

}  // namespace

// Goes by the last suffix, whatever its case: "Mix.M3U8" is a playlist, "mix.m3u.bak" is not.
bool IsPlaylistFile(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == "m3u8" || suffix == "m3u";
}

PlaylistCommands::PlaylistCommands(PlaylistWindow window) : window_(std::move(window)) {
  // One at a time: requests are added in the order they came.
  pool_.setMaxThreadCount(1);
  // The menu comes first, as ShowPause ticks actions that MakeMenu creates.
  MakeMenu();
  window_.Info->SetPause(StoredPause());
  ShowPause();
}

// Gather reads stop_ by reference on the pool's thread, so the object must outlive it. The flag
// goes up before the wait, so that a long check ends after its current step of files; requests not
// yet begun are dropped.
PlaylistCommands::~PlaylistCommands() {
  stop_ = true;
  pool_.clear();
  pool_.waitForDone();
}

void PlaylistCommands::MakeMenu() {
  QListWidget* list = window_.Playlist;
  menu_ = new QMenu(list);
  QAction* open = menu_->addAction("Abspielliste öffnen…", this, [this] { OpenDialog(); });
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  QAction* save = menu_->addAction("Abspielliste speichern…", this, [this] { SaveDialog(); });
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  // The window's keys wherever the focus is in it.
  window_.Window->addAction(open);
  window_.Window->addAction(save);
  projects_ = new ProjectCommands(window_, *this, menu_, this);
  menu_->addSeparator();
  // Their keys are the playlist's own (PlaylistInput): shown here only.
  QAction* up = menu_->addAction("Titel nach oben", this, [this] { MoveSelected(-1); });
  up->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
  up->setShortcutContext(Qt::WidgetShortcut);
  QAction* down = menu_->addAction("Titel nach unten", this, [this] { MoveSelected(+1); });
  down->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
  down->setShortcutContext(Qt::WidgetShortcut);
  menu_->addSeparator();
  auto* pauses = new QActionGroup(menu_);
  pauseTwo_ = menu_->addAction("Pause zwischen Titeln: 2 Sekunden", this,
                               [this] { SetPause(disc::Pause::TwoSeconds); });
  pauseNone_ = menu_->addAction("Pause zwischen Titeln: keine", this,
                                [this] { SetPause(disc::Pause::None); });
  // The group is exclusive by default, so ticking one pause clears the other.
  for (QAction* action : {pauseTwo_, pauseNone_}) {
    action->setCheckable(true);
    pauses->addAction(action);
  }
  menu_->addSeparator();
  disc_ = new DiscCommands(window_.Window, *window_.Info, menu_, this);
  disc_->SetPlayer({window_.HeardIn, window_.PreviewClip});
  // The signal's point is in the viewport's coordinates, not the list's, hence the mapping through
  // viewport().
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list, &QWidget::customContextMenuRequested, this,
          [this, list](const QPoint& at) { menu_->popup(list->viewport()->mapToGlobal(at)); });
}

// Ticks what the playlist info holds. setChecked does not emit triggered, so this does not call
// SetPause again.
void PlaylistCommands::ShowPause() {
  const bool none = window_.Info->Pause() == disc::Pause::None;
  pauseNone_->setChecked(none);
  pauseTwo_->setChecked(!none);
}

// The pause takes effect before it is stored, so a failed write costs only the setting for the
// next run.
void PlaylistCommands::SetPause(disc::Pause pause) {
  window_.Info->SetPause(pause);
  ShowPause();
  if (IniManager.FileName.empty()) return;  // no settings file in this run
  try {
    platform::TIniFile(IniManager.FileName).WriteString(kIniSection, kPauseKey, PauseValue(pause));
  } catch (const std::exception& e) {
    // The choice holds for this run.
    platform::ShowMessage(e.what());
  }
}

// The current row can be unselected, and then nothing moves. The target's range is left to
// MoveEntry: from row 0 a step of -1 asks for row -1.
void PlaylistCommands::MoveSelected(int step) {
  QListWidget* list = window_.Playlist;
  const int row = list->currentRow();
  if (row < 0 || !list->item(row)->isSelected()) return;
  window_.MoveEntry(row, row + step);
}

// Opening and saving share the folder last used in either dialog; StartDir serves until there is
// one.
QString PlaylistCommands::DialogFolder() const {
  return lastListFolder_.isEmpty() ? Decoded(StartDir) : lastListFolder_;
}

void PlaylistCommands::OpenDialog() {
  const QString path = QFileDialog::getOpenFileName(
      window_.Window, "Abspielliste öffnen", DialogFolder(),
      "Abspiellisten, CUE- und TOC-Dateien (*.m3u8 *.m3u *.cue *.toc);;"
      "Alle Dateien (*)");
  if (path.isEmpty()) return;
  lastListFolder_ = QFileInfo(path).absolutePath();
  AddPaths({path});
}

void PlaylistCommands::SaveDialog() {
  QString path = QFileDialog::getSaveFileName(window_.Window, "Abspielliste speichern",
                                              DialogFolder(), "Abspielliste (*.m3u8)");
  if (path.isEmpty()) return;
  // "Party" becomes "Party.m3u8", while "Party.m3u" keeps its name.
  if (QFileInfo(path).suffix().isEmpty()) path += ".m3u8";
  lastListFolder_ = QFileInfo(path).absolutePath();
  SaveList(path);
}

bool PlaylistCommands::SaveList(const QString& listPath) {
  QListWidget* list = window_.Playlist;
  std::vector<disc::M3uEntry> entries;
  entries.reserve(static_cast<std::size_t>(list->count()));
  for (int row = 0; row < list->count(); ++row) {
    const QListWidgetItem* item = list->item(row);
    const TitleInfo info = window_.Info->InfoOf(item);
    // The cast comes before the division to keep fractions: 66,150 frames at 44,100 a second are
    // 1.5 seconds, not 1. A length not known yet is written as -1.
    const double seconds = info.State == TitleInfo::Reading::Known
                               ? static_cast<double>(info.Frames) / disc::kCdRate
                               : -1;
    entries.push_back({Encoded(item->text()), seconds});
  }
  try {
    disc::WriteM3u(Encoded(listPath), entries);
    return true;
  } catch (const std::exception& e) {
    platform::ShowMessage(e.what());
    return false;
  }
}

void PlaylistCommands::AddPaths(const QStringList& paths) {
  if (paths.isEmpty()) return;
  const QDir current(CurrentFolder());
  // One disc file among the paths changes the whole request. The first is opened, further ones are
  // only named in a message, and the rest wait in others. From a.wav, b.cue and c.toc, b.cue is
  // opened, c.toc is reported and a.wav is handed on.
  if (std::any_of(paths.begin(), paths.end(), IsDiscFile)) {
    QString project;
    QStringList others, unopened;
    for (const QString& path : paths) {
      const QString absolute = current.absoluteFilePath(path);
      if (!IsDiscFile(path)) {
        others << absolute;
      } else if (project.isEmpty()) {
        project = absolute;
      } else {
        unopened << absolute;
      }
    }
    if (!unopened.isEmpty()) {
      const bool sheets =
          IsSheetFile(project) || std::any_of(unopened.begin(), unopened.end(), IsSheetFile);
      platform::ShowMessage(std::string(sheets ? "Es wird nur ein Projekt oder eine CUE- oder "
                                                 "TOC-Datei auf einmal geöffnet"
                                               : "Es wird nur ein Projekt auf einmal geöffnet") +
                            "; nicht geöffnet: " + Encoded(unopened.join(", ")));
    }
    // The second AddPaths gets no disc file, so it takes the pool's way below, or returns at once
    // when others is empty.
    projects_->Open(project, [this, others] { AddPaths(others); });
    return;
  }
  std::vector<std::string> files;
  files.reserve(static_cast<std::size_t>(paths.size()));
  for (const QString& path : paths) files.push_back(Encoded(current.absoluteFilePath(path)));
  // Counted before the task is queued, so Pending() covers the time on the pool too.
  ++pending_;
  RunOnPool(
      pool_, this,
      [this, files = std::move(files)] {
        // A failure still has to yield a result: Gotten must run for this request, or pending_
        // would never come down again.
        try {
          return Gather(files, stop_);
        } catch (...) {
          return Gathered{{}, "Die Dateien können nicht gelesen werden."};
        }
      },
      [this](const Gathered& gathered) { Gotten(gathered); });
}

// Any thread.
PlaylistCommands::Gathered PlaylistCommands::Gather(const std::vector<std::string>& paths,
                                                    const std::atomic<bool>& stop) {
  std::vector<std::string> titles;
  std::vector<std::string> told;
  // A playlist's entries take its place in the order: a.wav, a list of x and y, then b.wav give a,
  // x, y, b. Entries are not expanded further, so a playlist named inside a playlist is checked
  // like a title.
  for (const std::string& path : paths) {
    if (!IsPlaylistFile(Decoded(path))) {
      titles.push_back(path);
      continue;
    }
    // A list that cannot be read adds its reason to the message, and the other paths go on.
    try {
      disc::M3uList list = disc::ReadM3u(path);
      titles.insert(titles.end(), list.Paths.begin(), list.Paths.end());
      if (!list.Skipped.empty()) told.push_back(disc::SkippedText(list.Skipped));
    } catch (const std::exception& e) {
      told.push_back(e.what());
    }
  }
  // The form the file list gives: no "." or "..", no doubled "/".
  for (std::string& title : titles) title = Encoded(QDir::cleanPath(Decoded(title)));
  Gathered gathered;
  std::vector<disc::UnreadableFile> unreadable;
  // 600 titles are checked as 0–255, 256–511 and 512–599. A stop between steps leaves the result
  // with what was checked so far.
  for (std::size_t first = 0; first < titles.size() && !stop; first += kCheckedPerStep) {
    const auto begin = titles.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = titles.begin() +
                     static_cast<std::ptrdiff_t>(std::min(titles.size(), first + kCheckedPerStep));
    disc::FileCheck check = disc::CheckFiles({begin, end});
    gathered.Readable.insert(gathered.Readable.end(), check.Readable.begin(), check.Readable.end());
    unreadable.insert(unreadable.end(), check.Rest.begin(), check.Rest.end());
  }
  if (!unreadable.empty()) told.push_back(disc::UnreadableText(unreadable));
  for (const std::string& text : told) {
    gathered.Message += (gathered.Message.empty() ? "" : "\n\n") + text;
  }
  return gathered;
}

int PlaylistCommands::Pending() const { return pending_ + projects_->Pending(); }

// For paths that need no check: skips Gather but raises pending_ itself, since the end mark will
// lower it. No path may be empty, as AddSome would take it for that mark.
void PlaylistCommands::AddChecked(const std::vector<std::string>& paths,
                                  std::function<void()> added) {
  ++pending_;
  Gotten({paths, {}}, std::move(added));
}

void PlaylistCommands::Gotten(const Gathered& gathered, std::function<void()> added) {
  for (const std::string& path : gathered.Readable) toAdd_.push_back(Decoded(path));
  // Counted done once its titles are queued; Pending() also waits for them.
  toAdd_.push_back(QString());  // marks the request's end
  // Pushed also when added is null, to keep one entry for each end mark. Requests [a, b] and [c]
  // queue as a, b, mark, c, mark.
  whenAdded_.push_back(std::move(added));
  AddSome();
  if (!gathered.Message.empty()) platform::ShowMessage(gathered.Message);
}

void PlaylistCommands::AddSome() {
  adding_ = false;
  const auto start = std::chrono::steady_clock::now();
  // The clock is read between entries, so a single slow title can overrun the turn.
  while (!toAdd_.empty() && std::chrono::steady_clock::now() - start < kAddingPerTurn) {
    const QString path = std::move(toAdd_.front());
    toAdd_.pop_front();
    if (path.isEmpty()) {
      // Taken out of the queue before it runs: a callback may call AddChecked and so re-enter
      // AddSome, which must not meet the same entry again.
      const std::function<void()> added = std::move(whenAdded_.front());
      whenAdded_.pop_front();
      if (added) platform::qt::RunHandler(added);
      // Lowered after the callback, so requests it starts are counted before this one stops
      // counting.
      --pending_;
      continue;
    }
    platform::qt::RunHandler([&] { window_.AddTitle(path); });
  }
  // A nested AddSome may have emptied the queue or posted the next turn already.
  if (toAdd_.empty() || adding_) return;
  adding_ = true;
  // Queued explicitly: a direct call would recurse here and not let the event loop run between
  // turns.
  QMetaObject::invokeMethod(
      this, [this] { AddSome(); }, Qt::QueuedConnection);
}

}  // namespace sonelka

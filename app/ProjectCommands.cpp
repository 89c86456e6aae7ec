/*
 * Carries a disc project or sheet from its file into the playlist, and from the playlist back into
 * a project file. An Opening record travels by move through the whole process: Open fills in its
 * path, Read fills in the rest on the pool, and Opened decides on the main thread whether to
 * refuse, load or ask. Ask may hand it to SearchIn, which goes back to the pool. Finish ends the
 * opening and balances the count raised in Open. Loading empties the playlist, adds the paths and
 * only then lays the stored choices over the new titles, matching them by path and order.
 */
#include "app/ProjectCommands.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "app/DiscCommands.h"
#include "app/PathText.h"
#include "app/PlaylistCommands.h"
#include "app/PlaylistInfo.h"
#include "app/PoolTask.h"
#include "app/QelMMP2.h"  // StartDir
#include "disc/FileSearch.h"
#include "disc/Project.h"
#include "disc/SheetRead.h"
#include "disc/Texts.h"
#include "platform/MessageHook.h"
#include "platform/qt/QtMessageBox.h"

namespace sonelka {

namespace {

constexpr std::size_t kNamedFiles = 10;
// Second argument of the ShownText calls here, for project, folder and title paths alike.
constexpr std::size_t kShownBytes = 200;

// Empty when the dialog is cancelled; Ask relies on that to put its question again.
QString ChosenFolder(QWidget* parent, const QString& start) {
  return QFileDialog::getExistingDirectory(parent, "Fehlende Titel suchen", start);
}

// "<count> <one or many>" and the first few paths, each with what follows it.
std::string Listed(const std::string& one, const std::string& many,
                   const std::vector<std::string>& lines) {
  // Singular and plural differ in German, so callers pass both wordings. Callers make sure there
  // is at least one line.
  std::string text = lines.size() == 1
                         ? "1 " + one
                         : disc::Grouped(static_cast<std::int64_t>(lines.size())) + ' ' + many;
  for (std::size_t i = 0; i < lines.size() && i < kNamedFiles; ++i) text += '\n' + lines[i];
  // With 13 lines, ten are listed and the tail reads "… und 3 weitere"; with exactly ten there is
  // no tail.
  if (lines.size() > kNamedFiles) {
    text += "\n… und " + disc::Grouped(static_cast<std::int64_t>(lines.size() - kNamedFiles)) +
            " weitere";
  }
  return text;
}

// The reason stands behind each path here, while NotFoundText gives the paths alone.
std::string MissingTitlesText(const std::string& project,
                              const std::vector<disc::UnreadableFile>& missing) {
  std::vector<std::string> lines;
  for (const disc::UnreadableFile& file : missing) {
    lines.push_back(disc::ShownText(file.Path, kShownBytes) + " (" + file.Reason + ')');
  }
  const std::string shown = disc::ShownText(project, kShownBytes);
  return Listed("Titel des Projekts " + shown + " fehlt:",
                "Titel des Projekts " + shown + " fehlen:", lines) +
         "\n\nIn einem Ordner danach suchen? Was dort nicht gefunden wird, bleibt weg.";
}

std::string NotFoundText(const std::string& folder,
                         const std::vector<disc::UnreadableFile>& missing) {
  std::vector<std::string> lines;
  for (const disc::UnreadableFile& file : missing) {
    lines.push_back(disc::ShownText(file.Path, kShownBytes));
  }
  const std::string shown = disc::ShownText(folder, kShownBytes);
  return Listed("Titel wurde in " + shown + " nicht gefunden und bleibt weg:",
                "Titel wurden in " + shown + " nicht gefunden und bleiben weg:", lines);
}

// The titles without those missing (Missing follows the titles' order).
void LeaveOut(disc::DiscChoices& choices, const std::vector<disc::UnreadableFile>& missing) {
  std::vector<disc::DiscTitleChoice> kept;
  // One index walks missing while the loop walks the titles, so both must be in the same order.
  // Titles A, B, C, D with B, D missing keep A and C; were missing given as D, B, the index would
  // wait at D and B would be kept.
  std::size_t next = 0;
  for (disc::DiscTitleChoice& title : choices.Titles) {
    if (next < missing.size() && title.Source.Path == missing[next].Path) {
      ++next;
    } else {
      kept.push_back(std::move(title));
    }
  }
  choices.Titles = std::move(kept);
}

// The project's choices for the titles added from it: each title whose path
// is the next of the project's, in order, takes all of its choices, its
// range of the file among them (titles added meanwhile by other means are
// passed over).
void TakeChoices(disc::DiscModel& model, const disc::DiscChoices& choices) {
  // Moves on only at a match. With X, A, B in the model and A, B in the project, X is passed over,
  // then A and B take their choices.
  std::size_t next = 0;
  for (std::size_t i = 0; i < model.Count() && next < choices.Titles.size(); ++i) {
    const disc::DiscTitleChoice& chosen = choices.Titles[next];
    const disc::ModelTitle& title = model.At(i);
    if (title.Choice.Source.Path != chosen.Source.Path) continue;
    model.SetChoice(title.Id, chosen);
    ++next;
  }
  // These belong to the disc as a whole and are set however many titles matched.
  model.SetDiscText(choices.Text);
  model.SetLoudness(choices.MatchLoudness, choices.TargetLufs);
  model.SetCatalogue(choices.Catalogue);
}

}  // namespace

disc::DiscChoices CurrentDiscChoices(PlaylistInfo& info) { return info.Disc().Choices(); }

void LoadDiscChoices(const PlaylistWindow& window, PlaylistCommands& commands,
                     const disc::DiscChoices& choices) {
  // Clearing comes first, so that TakeChoices doesn't match titles of the old playlist that have
  // the same paths.
  window.StopAndClear();
  commands.SetPause(choices.DefaultPause);
  std::vector<std::string> paths;
  paths.reserve(choices.Titles.size());
  for (const disc::DiscTitleChoice& title : choices.Titles) paths.push_back(title.Source.Path);
  // The callback holds its own copy of choices, because the caller's Opening may be gone by the
  // time it runs.
  commands.AddChecked(paths, [info = window.Info, choices] { TakeChoices(info->Disc(), choices); });
}

// Only the part after the last dot counts: "mix.v2.SONELKA" is a project, "mix.sonelka.bak" is
// not.
bool IsProjectFile(const QString& path) {
  return QFileInfo(path).suffix().compare("sonelka", Qt::CaseInsensitive) == 0;
}

bool IsSheetFile(const QString& path) { return disc::SheetKindOf(PathBytes(path)).has_value(); }

bool IsDiscFile(const QString& path) { return IsProjectFile(path) || IsSheetFile(path); }

ProjectCommands::ProjectCommands(PlaylistWindow window, PlaylistCommands& commands, QMenu* menu,
                                 QObject* parent)
    : QObject(parent), window_(std::move(window)), commands_(commands) {
  // DialogFolder is read at each call, so the dialog starts in the folder used last at that time.
  AskFolder = [this] { return ChosenFolder(window_.Window, DialogFolder()); };
  QAction* open = menu->addAction("Projekt öffnen…", this,
                                  [this] { platform::qt::RunHandler([this] { OpenDialog(); }); });
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  QAction* save = menu->addAction("Projekt speichern…", this,
                                  [this] { platform::qt::RunHandler([this] { SaveDialog(); }); });
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  // The window's keys wherever the focus is in it.
  window_.Window->addAction(open);
  window_.Window->addAction(save);
}

ProjectCommands::~ProjectCommands() {
  // Set before the wait, or a search under way would run through its whole folder first. Only
  // Search looks at the flag; a running Read is waited out.
  stop_ = true;
  // Drops the tasks still queued, leaving the wait with those already running.
  pool_.clear();
  pool_.waitForDone();
}

// The box deletes itself after closing, which nulls the QPointer; the visibility test covers the
// time between closing and deletion.
QMessageBox* ProjectCommands::MissingQuestion() const {
  return question_ && question_->isVisible() ? question_.data() : nullptr;
}

QString ProjectCommands::DialogFolder() const {
  return lastFolder_.isEmpty() ? PathText(StartDir) : lastFolder_;
}

void ProjectCommands::OpenDialog() {
  const QString path =
      QFileDialog::getOpenFileName(window_.Window, "Projekt öffnen", DialogFolder(),
                                   "Sonelka-Projekte (*.sonelka);;Alle Dateien (*)");
  if (path.isEmpty()) return;
  lastFolder_ = QFileInfo(path).absolutePath();
  Open(path);
}

void ProjectCommands::SaveDialog() {
  QString path = QFileDialog::getSaveFileName(window_.Window, "Projekt speichern", DialogFolder(),
                                              "Sonelka-Projekt (*.sonelka)");
  if (path.isEmpty()) return;
  // "mix" becomes "mix.sonelka", while "mix.txt" keeps its name.
  if (QFileInfo(path).suffix().isEmpty()) path += ".sonelka";
  lastFolder_ = QFileInfo(path).absolutePath();
  Save(path);
}

bool ProjectCommands::Save(const QString& projectPath) {
  try {
    disc::WriteProject(PathBytes(QDir::current().absoluteFilePath(projectPath)),
                       CurrentDiscChoices(*window_.Info));
    return true;
  } catch (const std::exception& e) {
    platform::ShowMessage(e.what());
    return false;
  }
}

void ProjectCommands::Open(const QString& projectPath, std::function<void()> then) {
  Opening opening;
  // Made absolute here, before the task is queued, so a later change of the current directory
  // can't redirect the read.
  opening.Path = PathBytes(QDir::current().absoluteFilePath(projectPath));
  opening.Then = std::move(then);
  // Counted before the task starts; an open question or a search keeps it counted until Finish.
  ++pending_;
  RunOnPool(
      pool_, this,
      [opening = std::move(opening)]() mutable {
        Read(opening);
        // A captured object isn't moved implicitly on return, so without std::move the whole
        // Opening would be copied.
        return std::move(opening);
      },
      [this](Opening opened) { Opened(std::move(opened)); });
}

// Any thread; raises nothing.
void ProjectCommands::Read(Opening& opening) {
  try {
    // This branch leaves Missing empty, so Opened never asks about a sheet.
    if (disc::SheetKindOf(opening.Path)) {
      // A sheet is refused whole for a file it misses: nothing to ask.
      std::vector<disc::SheetLeft> left;
      opening.Choices = disc::ReadSheetChoices(opening.Path, left);
      opening.Left = disc::SheetLeftText(opening.Path, left);
      return;
    }
    opening.Choices = disc::ReadProject(opening.Path);
    std::vector<std::string> paths;
    for (const disc::DiscTitleChoice& title : opening.Choices.Titles) {
      paths.push_back(title.Source.Path);
    }
    opening.Missing = disc::CheckFiles(paths).Rest;
  } catch (const std::exception& e) {
    opening.Error = e.what();
  } catch (...) {
    // Whatever is thrown has to end as text in Error, since Opened recognises a refused file by
    // that alone.
    opening.Error = "Projekt " + opening.Path + " kann nicht gelesen werden.";
  }
}

void ProjectCommands::Opened(Opening opening) {
  // Tested first: after a failed read the choices may be empty or incomplete and must not replace
  // the playlist.
  if (!opening.Error.empty()) {
    platform::ShowMessage(opening.Error);
  } else if (!opening.Missing.empty()) {
    Ask(std::move(opening));
    // Returns without Finish, as the opening is still pending while the question is open.
    return;
  } else {
    // A sheet's titles carry their own pauses: the one chosen stays.
    if (disc::SheetKindOf(opening.Path)) opening.Choices.DefaultPause = window_.Info->Pause();
    LoadDiscChoices(window_, commands_, opening.Choices);
    if (!opening.Left.empty()) platform::ShowMessage(opening.Left);
  }
  Finish(opening);
}

void ProjectCommands::Ask(Opening opening) {
  auto* box =
      new QMessageBox(QMessageBox::Warning, QString::fromStdString(platform::ApplicationTitle()),
                      QString::fromStdString(MissingTitlesText(opening.Path, opening.Missing)),
                      QMessageBox::NoButton, window_.Window);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setTextFormat(Qt::PlainText);  // paths may hold '<' or '&'
  QPushButton* search = box->addButton("In Ordner suchen…", QMessageBox::ActionRole);
  QPushButton* without = box->addButton("Ohne sie öffnen", QMessageBox::AcceptRole);
  QPushButton* cancel = box->addButton("Abbrechen", QMessageBox::RejectRole);
  box->setDefaultButton(search);
  box->setEscapeButton(cancel);
  // The handler owns the Opening from here on, since open() returns at once and Ask ends long
  // before the answer. The message text was built from it earlier, before the move.
  connect(box, &QMessageBox::finished, this,
          [this, box, search, without, opening = std::move(opening)]() mutable {
            platform::qt::RunHandler([&] {
              const QAbstractButton* clicked = box->clickedButton();
              if (clicked == search) {
                const QString folder = AskFolder();
                // No folder chosen: the question again.
                if (folder.isEmpty()) return Ask(std::move(opening));
                return SearchIn(std::move(opening), folder);
              }
              if (clicked == without) {
                LeaveOut(opening.Choices, opening.Missing);
                LoadDiscChoices(window_, commands_, opening.Choices);
              }
              // Reached by "Ohne sie öffnen" and by cancelling; a cancelled opening loads nothing
              // and leaves the playlist as it was.
              Finish(opening);
            });
          });
  question_ = box;
  box->open();
}

void ProjectCommands::SearchIn(Opening opening, const QString& folder) {
  lastFolder_ = folder;
  const std::string where = PathBytes(QDir::current().absoluteFilePath(folder));
  RunOnPool(
      pool_, this,
      [this, opening = std::move(opening), where]() mutable {
        try {
          // Reading stop_ through this from the pool is possible because the destructor waits for
          // the task.
          Search(opening, where, stop_);
        } catch (...) {
          // What was not found is left out and named.
        }
        return std::move(opening);
      },
      [this, where](Opening searched) {
        // Search has reduced Missing to the titles it couldn't place, so those found stay in with
        // their new paths.
        LeaveOut(searched.Choices, searched.Missing);
        LoadDiscChoices(window_, commands_, searched.Choices);
        if (!searched.Missing.empty()) platform::ShowMessage(NotFoundText(where, searched.Missing));
        Finish(searched);
      });
}

// Any thread. Each title found takes its new path; Missing keeps the rest.
void ProjectCommands::Search(Opening& opening, const std::string& folder,
                             const std::atomic<bool>& stop) {
  std::vector<std::string> paths;
  for (const disc::UnreadableFile& file : opening.Missing) paths.push_back(file.Path);
  // The results line up with paths by index, and an empty entry means not found.
  const std::vector<std::string> found = disc::FindByName(folder, paths, {}, &stop);
  std::vector<disc::UnreadableFile> still;
  std::size_t next = 0;
  for (disc::DiscTitleChoice& title : opening.Choices.Titles) {
    // Compares with the old path, so it must come before the title takes its new one.
    if (next >= opening.Missing.size() || title.Source.Path != opening.Missing[next].Path) continue;
    const std::string& at = found[next];
    // A file found by name must also pass the check. With B and D missing and "/m/B" and "" found,
    // B takes "/m/B" if it passes and D stays missing.
    if (!at.empty() && disc::CheckFiles({at}).Rest.empty()) {
      title.Source.Path = at;
    } else {
      still.push_back(opening.Missing[next]);
    }
    // Moves on whether or not the title was found, keeping Missing and found in step.
    ++next;
  }
  opening.Missing = std::move(still);
}

void ProjectCommands::Finish(Opening& opening) {
  // Lowered before the callback, so Pending() called from Then no longer includes this opening.
  --pending_;
  if (opening.Then) opening.Then();
}

}  // namespace sonelka

#pragma once
// The lower half of the disc window: the selected title's recording as a
// waveform (peaks read on a thread of the panel's own, kept by file), its
// marks dragged to move them, and the ways to set marks: at a position
// clicked or typed ("Teilen"), at the silences ("Stille suchen…"), from an
// Audacity label file ("Audacity-Marken…"), and "Marke entfernen". Every
// change goes onto the window's undo stack; a refusal is said through
// refused() and changes nothing. Positions typed are times of the
// recording. Main thread only.
#include <QThreadPool>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/DiscMarks.h"
#include "app/PlayerHooks.h"
#include "levels/Peaks.h"
#include "levels/Silence.h"

class QLineEdit;
class QTimer;
class QPushButton;
class QUndoStack;

namespace sonelka {

class PlaylistInfo;
class Waveform;

class MarksPanel : public QWidget {
  Q_OBJECT

 public:
  MarksPanel(PlaylistInfo& playlist, QUndoStack& undo, TitleAliases& aliases,
             QWidget* parent = nullptr);
  // Waits for the reads under way; their results are dropped.
  ~MarksPanel() override;

  // The title whose recording is shown (0: none).
  void Show(disc::TitleId id);
  // Draws the marks and the selection anew from the disc.
  void Refresh();

  // The commands, as the buttons run them (tests call them directly).
  void SplitAtCursor();
  void RemoveMark();
  // An index point at the position, in the track of the recording that
  // holds it; of the selected track's, the one nearest the position goes.
  void AddIndex();
  void RemoveIndex();
  // The first track begins at the position: a hidden track before it (none
  // at the recording's start).
  void HiddenTrackAtCursor();
  // "I": an index point at what is heard now.
  void IndexHeard();
  // Searches the selected title for silences; the marks are set when the
  // search comes back (searching() turns false).
  void SearchSilence(const levels::TSilenceOptions& options);
  void ImportLabels(const std::string& path);
  // "M": a mark at what is heard now, when the recording shown plays.
  void MarkHeard();
  void SetPlayer(PlayerHooks player) { player_ = std::move(player); }
  // "Übergang anhören": the disc where the selected track begins.
  void PreviewMark();

  // The controls, for the tests.
  Waveform* Wave = nullptr;
  QLineEdit* Position = nullptr;
  QPushButton* SplitButton = nullptr;
  QPushButton* RemoveButton = nullptr;
  QPushButton* SilenceButton = nullptr;
  QPushButton* LabelsButton = nullptr;
  QPushButton* PreviewButton = nullptr;
  QPushButton* IndexButton = nullptr;
  QPushButton* HiddenButton = nullptr;
  QPushButton* RemoveIndexButton = nullptr;

  bool Busy() const { return reading_ > 0 || searching_; }

 signals:
  void refused(const QString& why);

 private:
  void Read(const std::string& path);
  // Runs an edit of the marks; a refusal is told (refused), nothing changes.
  void Tried(const std::function<void()>& edit);
  // Takes the typed position as the cursor; false after saying why not.
  bool PositionTyped();
  void MarkMoved(int mark, std::int64_t frame);
  void IndexMoved(int index, std::int64_t frame);
  // A title's index points in frames of the file.
  std::vector<std::int64_t> Indexes(disc::TitleId id) const;
  void PutIndexes(disc::TitleId id, std::vector<std::int64_t> at, const QString& what);
  // An index point at the file's frame, in the piece of the recording
  // shown that holds it.
  void IndexAt(std::int64_t frame, const QString& what);
  // The piece of the shown recording that holds the file's frame.
  disc::TitleId PieceAt(std::int64_t frame) const;
  void SilenceDialog();
  void LabelsDialog();
  std::uint32_t Rate() const;

  PlaylistInfo& playlist_;
  DiscMarks marks_;
  disc::TitleId shown_ = 0;
  std::string path_;                                                    // of the title shown
  std::map<std::string, std::shared_ptr<const levels::TPeaks>> peaks_;  // by file
  std::map<std::string, QString> unreadable_;                           // by file: why
  std::set<std::string> asked_;
  int reading_ = 0;
  bool searching_ = false;
  PlayerHooks player_;
  QTimer* playing_ = nullptr;  // shows the position heard while the panel is visible
  // Last member: destroyed first, so its wait ends the work before anything
  // the work touches goes.
  QThreadPool pool_;
};

}  // namespace sonelka

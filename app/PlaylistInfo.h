#pragma once
// The playlist's disc: keeps the disc's model (disc/DiscModel.h) in step
// with the playlist's rows, row for title, the title's id in its entry's
// item data. Every title's header is read off the main thread; the result
// comes back through the event loop. The disc is laid out (from the first
// title changed on) once per turn of the event loop whatever changed
// meanwhile, and the total against a CD shown. Entries may repeat, so
// results are keyed by that id, never by path or row; a result for an entry
// deleted meanwhile is dropped. Main thread only, except where a member says
// otherwise.
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "app/CdTexts.h"
#include "app/TitleInfo.h"
#include "disc/DiscModel.h"
#include "disc/Layout.h"

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace sonelka {

class PlaylistInfo : public QObject {
  Q_OBJECT

 public:
  static constexpr int TitleIdRole = Qt::UserRole + 2;
  // Reads one title's header; runs on a worker thread and must not raise.
  using Reader = std::function<TitleInfo(const std::string& path)>;

  // Neither the list nor the label is owned; both must outlive this.
  PlaylistInfo(QListWidget* playlist, QLabel* totalLabel, QObject* parent = nullptr);
  // Waits for the reads under way; their results are dropped.
  ~PlaylistInfo() override;

  // What the readers of later entries run (tests slow it down).
  void SetReader(Reader reader);

  // The disc the playlist shows. Its titles follow the rows; change them
  // through the list. Its choices (CD-TEXT, gains, pauses) are its own.
  disc::DiscModel& Disc() { return disc_; }
  const disc::DiscModel& Disc() const { return disc_; }
  // The title's id of an entry of the list (0 for none).
  static disc::TitleId IdOf(const QListWidgetItem* entry);

  // One recording as several tracks (disc::DiscModel::Split, Join): the
  // playlist gains a row for the new piece, or loses the one joined, with
  // the model. Both raise disc::Refused as the model does, and nothing
  // changes then.
  disc::TitleId Split(disc::TitleId id, std::int64_t at);
  void Join(disc::TitleId id);

  // The pause between tracks; the disc is laid out anew.
  void SetPause(disc::Pause pause) { disc_.SetDefaultPause(pause); }
  disc::Pause Pause() const { return disc_.DefaultPause(); }

  // What is known of an entry (Pending for an entry not watched).
  TitleInfo InfoOf(const QListWidgetItem* entry) const;
  // The following lay the disc out first if anything changed since.
  const CdTotal& Total();
  const disc::DiscLayout& Layout();
  // An entry's tooltip: path, length and format, track and start, problems.
  QString ToolTipOf(const QListWidgetItem* entry);
  // Drawn in the warning colour.
  bool IsMarked(const QListWidgetItem* entry);
  // Lays the disc out now if anything changed since the last time.
  void Update();

  // Reads started whose result has not been handed to the main thread yet.
  // Any thread.
  int ReadsInFlight() const { return readsInFlight_.load(); }
  // The pool the headers are read on, for other work on the entries' files
  // (their levels); it is cleared and waited for when this object goes.
  QThreadPool& Pool() { return pool_; }

 signals:
  // The layout was made anew.
  void LaidOut();

 private:
  void EntriesAdded(int first, int last);
  void EntriesMoved(int first, int last, int before);
  void StartRead(disc::TitleId id, const std::string& path);
  void Heard(const disc::DiscChange& change);
  void Changed();
  void LayOutNow();
  void ShowTotal();
  // The title of an entry and its track as of the last layout (null while
  // the layout does not know it yet).
  const disc::ModelTitle* Find(const QListWidgetItem* entry) const;
  const disc::Track* TrackOf(const QListWidgetItem* entry, int& number) const;

  QListWidget* playlist_;
  QLabel* totalLabel_;
  disc::DiscModel disc_;      // main thread
  CdTotal total_;             // main thread; as of the last layout
  bool dirty_ = false;        // main thread; something changed since the last layout
  bool scheduled_ = false;    // main thread; a layout is posted to the event loop
  bool layoutLater_ = false;  // main thread; ... on a timer, as the last one was slow
  std::chrono::microseconds layoutTook_{0};  // main thread; by the last layout
  bool shownTooLong_ = false;                // main thread; the label is marked
  bool following_ = false;                   // main thread; rows follow the model, not it them
  Reader reader_;                            // main thread; copied into each read
  std::atomic<int> readsInFlight_{0};
  // Last member: destroyed first, so its destructor's wait ends every read
  // before anything a read touches goes.
  QThreadPool pool_;
};

}  // namespace sonelka

#pragma once
// Watches the playlist: every entry added gets an id of its own in its item
// data and its header is read off the main thread; the result comes back
// through the event loop. The entries are laid out on a CD as the disc will
// be burnt (disc/Layout.h), once per turn of the event loop whatever
// changed meanwhile, and the total against a CD shown. Entries may repeat,
// so results are keyed by that id, never by path or row; a result for an
// entry deleted meanwhile is dropped. Main thread only, except where a
// member says otherwise.
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "app/CdTexts.h"
#include "app/TitleInfo.h"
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

  // The pause between tracks; the disc is laid out anew.
  void SetPause(disc::Pause pause);
  disc::Pause Pause() const { return pause_; }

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
  // An entry's header has come back from the reader (InfoOf tells it).
  void HeaderKnown(std::uint64_t id, QListWidgetItem* entry);

 private:
  struct Entry {
    QListWidgetItem* Item;  // valid while the entry is in this map
    TitleInfo Info;
    std::size_t Track;  // index into layout_.Tracks as of the last layout
  };

  void EntriesAdded(int first, int last);
  void EntriesGoing(int first, int last);
  void StartRead(std::uint64_t id, const QString& path);
  void Learnt(std::uint64_t id, const TitleInfo& info);
  void Changed();
  void LayOutNow();
  void ShowTotal();
  const Entry* Find(const QListWidgetItem* entry) const;
  const disc::Track* TrackOf(const Entry& entry) const;

  QListWidget* playlist_;
  QLabel* totalLabel_;
  std::unordered_map<std::uint64_t, Entry> entries_;  // main thread
  std::uint64_t nextId_ = 1;                          // main thread
  std::vector<disc::DiscTitle> titles_;               // main thread; of the last layout
  disc::Pause pause_ = disc::Pause::TwoSeconds;       // main thread
  disc::DiscLayout layout_;                           // main thread; as of the last layout
  CdTotal total_;                                     // main thread; as of the last layout
  bool dirty_ = false;        // main thread; something changed since the last layout
  bool scheduled_ = false;    // main thread; a layout is posted to the event loop
  bool layoutLater_ = false;  // main thread; ... on a timer, as the last one was slow
  std::chrono::milliseconds layoutTook_{0};  // main thread; by the last layout
  bool shownTooLong_ = false;                // main thread; the label is marked
  Reader reader_;                            // main thread; copied into each read
  std::atomic<int> readsInFlight_{0};
  // Last member: destroyed first, so its destructor's wait ends every read
  // before anything a read touches goes.
  QThreadPool pool_;
};

}  // namespace sonelka

#pragma once
// Watches the playlist: every entry added gets an id of its own in its item
// data and its header is read off the main thread; the result comes back
// through the event loop and marks the entry and the total against a CD.
// Entries may repeat, so results are keyed by that id, never by path or row;
// a result for an entry deleted meanwhile is dropped. Main thread only,
// except where a member says otherwise.
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "app/CdTexts.h"
#include "app/TitleInfo.h"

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

  // What is known of an entry (Pending for an entry not watched).
  TitleInfo InfoOf(const QListWidgetItem* entry) const;
  const CdTotal& Total() const { return total_; }
  // Reads started whose result has not been handed to the main thread yet.
  // Any thread.
  int ReadsInFlight() const { return readsInFlight_.load(); }

 private:
  void EntriesAdded(int first, int last);
  void EntriesGoing(int first, int last);
  void StartRead(std::uint64_t id, const QString& path);
  void Learnt(std::uint64_t id, const TitleInfo& info);
  void Count(const TitleInfo& info, int sign);
  void ShowEntry(QListWidgetItem* entry, const TitleInfo& info);
  void ShowTotal();

  struct Entry {
    QListWidgetItem* Item;  // valid while the entry is in this map
    TitleInfo Info;
  };

  QListWidget* playlist_;
  QLabel* totalLabel_;
  std::unordered_map<std::uint64_t, Entry> entries_;  // main thread
  std::uint64_t nextId_ = 1;                          // main thread
  CdTotal total_;                                     // main thread; over entries_
  bool shownTooLong_ = false;                         // main thread; the label is marked
  Reader reader_;                                     // main thread; copied into each read
  std::atomic<int> readsInFlight_{0};
  // Last member: destroyed first, so its destructor's wait ends every read
  // before anything a read touches goes.
  QThreadPool pool_;
};

}  // namespace sonelka

#pragma once
// Measures the loudness, peaks and clipping of every title of the disc in
// the background (levels/), once its header has been read, on the pool that
// reads the headers; marks the titles that stand out from the list and says
// what the whole list measures. The levels go into the disc's model; what
// is shown lives in the entries' item data (MarkRole, TextRole), so the
// delegate draws and tells it without knowing this class. Main thread only,
// except where a member says otherwise.
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "disc/DiscModel.h"
#include "levels/Disc.h"
#include "levels/Levels.h"
#include "levels/ListTally.h"

class QLabel;
class QListWidget;
class QModelIndex;
class QPainter;
class QRect;

namespace sonelka {

class PlaylistInfo;

class PlaylistLevels : public QObject {
  Q_OBJECT

 public:
  // levels::TMarkReason bits (unsigned); 0 or absent: not marked.
  static constexpr int MarkRole = Qt::UserRole + 10;
  // The tooltip's lines about levels; absent until measured.
  static constexpr int TextRole = Qt::UserRole + 11;
  // The measurement's own line, made once when it comes back: a renewal
  // may show thousands of entries anew.
  static constexpr int LineRole = Qt::UserRole + 12;
  // Measures one title; runs on a pool thread and must not raise.
  using Measurer = std::function<levels::TTitleLevels(const std::string& path,
                                                      const levels::TMeasureOptions& options)>;

  // Nothing is owned; all must outlive this. Shows the list's levels in the
  // total label's tooltip, after what the label's own tooltip says.
  PlaylistLevels(QListWidget* playlist, QLabel* totalLabel, PlaylistInfo& info,
                 QObject* parent = nullptr);
  // Cancels every measurement and waits for them; results are dropped.
  ~PlaylistLevels() override;

  // What measures later entries (tests hold it up or change the file).
  void SetMeasurer(Measurer measurer);

  // The list's levels as of the last measurement that came back. The first
  // call after a measurement makes a pass over the list.
  const levels::TDiscLevels& Disc() const { return tally_.Disc(); }
  // The total label's tooltip with the list's levels; the label's own
  // tooltip alone while nothing is measured.
  QString TotalToolTip() const;
  // Measurements started that have not ended yet. Any thread.
  int InFlight() const;
  // Measurements waiting or running, results not yet taken in. Main thread.
  bool Busy() const { return !running_.empty() || !waiting_.empty(); }

 signals:
  // Marks and texts were renewed after a measurement or a removal.
  void Renewed();

 private:
  using Cancel = std::shared_ptr<std::atomic<bool>>;
  struct Flights;

  void Heard(const disc::DiscChange& change);
  void Forget(disc::TitleId id);
  void Pump();
  void Start(disc::TitleId id, const disc::TitleSource& source);
  // Measures the title again, its measurement under way cancelled.
  void Remeasure(disc::TitleId id);
  void Learnt(disc::TitleId id, const levels::TTitleLevels& result);
  void Changed();
  void Renew();
  void Show(std::size_t row, unsigned reasons, const std::string& why);
  bool eventFilter(QObject* watched, QEvent* event) override;

  QListWidget* playlist_;
  QLabel* totalLabel_;
  PlaylistInfo& info_;
  disc::DiscModel& disc_;
  int listening_ = 0;                  // the key of the listener to disc_
  Measurer measurer_;                  // main thread; copied into each task
  std::deque<disc::TitleId> waiting_;  // main thread; as their headers came
  // Main thread; the measurements given to the pool, each with its flag.
  std::unordered_map<disc::TitleId, Cancel> running_;
  // Main thread; the measured entries. Mutable: it works out the list's
  // loudness when it is asked for.
  mutable levels::TListTally tally_;
  bool scheduled_ = false;            // main thread; a renewal is posted
  std::shared_ptr<Flights> flights_;  // shared with the tasks
};

// The entry's levels mark as a bar at the row's right edge, in the margin
// beside the text; nothing for an entry without one. For the playlist's
// delegate.
void PaintLevelsMark(QPainter* painter, const QRect& row, const QModelIndex& index);
// toolTip followed by the entry's levels, when measured.
QString WithLevels(const QString& toolTip, const QModelIndex& index);

}  // namespace sonelka

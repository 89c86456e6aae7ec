#include "app/PlaylistLevels.h"

#include <QEvent>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QThread>
#include <QThreadPool>
#include <QToolTip>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "app/PathText.h"
#include "app/PlaylistInfo.h"
#include "app/PoolTask.h"
#include "app/TitleInfo.h"
#include "app/TitleStream.h"
#include "levels/Texts.h"
#include "platform/Background.h"
#include "platform/qt/QtMessageBox.h"

namespace sonelka {

namespace {

// Measurements run side by side on every core but one, which stays the
// window's: with every core of a virtual machine busy, the window's thread
// stood still for up to 100 ms at a time, whatever the measuring threads'
// priority (the machine itself was held, it seems, not the thread).
int ParallelMeasurements() {
  static const int parallel = std::max(1, QThread::idealThreadCount() - 1);
  return parallel;
}
constexpr int kMarkWidth = 3;  // pixels

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text); }

}  // namespace

// The tasks under way, counted by a token each task holds: the count falls
// when the pool has run a task or dropped it unrun (QThreadPool::clear).
struct PlaylistLevels::Flights {
  std::mutex Lock;
  std::condition_variable Ended;
  int Count = 0;  // guarded by Lock

  struct Token {
    explicit Token(std::shared_ptr<Flights> flights) : Of(std::move(flights)) {
      const std::lock_guard<std::mutex> hold(Of->Lock);
      ++Of->Count;
    }
    ~Token() {
      const std::lock_guard<std::mutex> hold(Of->Lock);
      if (--Of->Count == 0) Of->Ended.notify_all();
    }
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    std::shared_ptr<Flights> Of;
  };
};

PlaylistLevels::PlaylistLevels(QListWidget* playlist, QLabel* totalLabel, PlaylistInfo& info,
                               QObject* parent)
    : QObject(parent),
      playlist_(playlist),
      totalLabel_(totalLabel),
      info_(info),
      disc_(info.Disc()),
      measurer_([](const std::string& path, const levels::TMeasureOptions& options) {
        return MeasureTitleAsHeard(path, options);
      }),
      flights_(std::make_shared<Flights>()) {
  listening_ = disc_.Listen([this](const disc::DiscChange& change) { Heard(change); });
  totalLabel_->installEventFilter(this);
}

PlaylistLevels::~PlaylistLevels() {
  disc_.Unlisten(listening_);
  totalLabel_->removeEventFilter(this);
  for (auto& [id, cancel] : running_) cancel->store(true);
  std::unique_lock<std::mutex> hold(flights_->Lock);
  flights_->Ended.wait(hold, [this] { return flights_->Count == 0; });
}

void PlaylistLevels::SetMeasurer(Measurer measurer) { measurer_ = std::move(measurer); }

int PlaylistLevels::InFlight() const {
  const std::lock_guard<std::mutex> hold(flights_->Lock);
  return flights_->Count;
}

// A title is measured once its header is known, refused ones too, so that
// their tooltip says why not. Its facts are learnt once.
void PlaylistLevels::Heard(const disc::DiscChange& change) {
  switch (change.What) {
    case disc::DiscChange::Kind::Facts:
      if (disc_.At(change.First).Facts.State == TitleInfo::Reading::Pending) return;
      waiting_.push_back(change.Ids.front());
      Pump();
      return;
    case disc::DiscChange::Kind::Removed:
      for (const disc::TitleId id : change.Ids) Forget(id);
      Changed();
      return;
    case disc::DiscChange::Kind::Inserted:
      // A piece split off a recording comes with its facts known: measured
      // as its own, as are new titles once their facts are read.
      for (const disc::TitleId id : change.Ids) {
        const disc::ModelTitle* title = disc_.Find(id);
        if (title && title->Facts.State != TitleInfo::Reading::Pending) Remeasure(id);
      }
      return;
    case disc::DiscChange::Kind::Source:
      // Another piece of its recording: what was measured was the old one.
      Remeasure(change.Ids.front());
      return;
    default:
      return;
  }
}

void PlaylistLevels::Pump() {
  for (auto next = waiting_.begin();
       static_cast<int>(running_.size()) < ParallelMeasurements() && next != waiting_.end();) {
    // One measured anew waits until its cancelled measurement is back.
    if (running_.contains(*next)) {
      ++next;
      continue;
    }
    const disc::TitleId id = *next;
    next = waiting_.erase(next);
    if (const disc::ModelTitle* title = disc_.Find(id)) Start(id, title->Choice.Source);
  }
}

void PlaylistLevels::Remeasure(disc::TitleId id) {
  if (const auto running = running_.find(id); running != running_.end())
    running->second->store(true);
  if (std::find(waiting_.begin(), waiting_.end(), id) == waiting_.end()) waiting_.push_back(id);
  Pump();
}

void PlaylistLevels::Forget(disc::TitleId id) {
  if (const auto running = running_.find(id); running != running_.end())
    running->second->store(true);
  tally_.Remove(id);
}

void PlaylistLevels::Start(disc::TitleId id, const disc::TitleSource& source) {
  const Cancel& cancel =
      running_.emplace(id, std::make_shared<std::atomic<bool>>(false)).first->second;
  auto token = std::make_shared<Flights::Token>(flights_);
  QThreadPool* pool = &info_.Pool();
  // The destructor waits for the token, so `this` is alive while it is held.
  RunOnPool(
      *pool, this,
      [token, pool, cancel, measurer = measurer_, source] {
        // A measurement takes seconds: it gives its thread back to the pool
        // while it runs, so that the header reads of new entries never wait
        // for it.
        pool->releaseThread();
        platform::MakeThisThreadBackground();
        levels::TTitleLevels result;
        try {
          levels::TMeasureOptions options;
          options.Cancel = cancel.get();
          // A piece of a recording is measured as it plays: that piece only.
          const bool whole = source.First == 0 && source.Frames == 0;
          result = whole ? measurer(source.Path, options) : MeasureSourceAsHeard(source, options);
        } catch (...) {
          result.State = levels::TLevelsState::Cancelled;  // the measurer broke its promise
        }
        pool->reserveThread();
        return result;
      },
      [this, id](const levels::TTitleLevels& result) { Learnt(id, result); });
}

void PlaylistLevels::Learnt(disc::TitleId id, const levels::TTitleLevels& result) {
  running_.erase(id);
  Pump();
  if (result.State == levels::TLevelsState::Cancelled) return;
  const std::optional<std::size_t> row = disc_.IndexOf(id);
  if (!row) return;  // deleted meanwhile
  {
    const QSignalBlocker quiet(playlist_->model());
    playlist_->item(static_cast<int>(*row))
        ->setData(LineRole, FromUtf8(levels::LevelsText(result)));
  }
  disc_.SetLevels(id, result);
  tally_.Add(id, result);
  Changed();
}

// One renewal per turn of the event loop, whatever came back meanwhile.
void PlaylistLevels::Changed() {
  if (scheduled_) return;
  scheduled_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        scheduled_ = false;
        platform::qt::RunHandler([this] { Renew(); });
      },
      Qt::QueuedConnection);
}

// Only the entries whose mark may have changed: a measurement more in a long
// list touches a few entries, not all. Marks and texts change neither an
// entry's size nor its place, so the view hears nothing of them (a QListView
// lays out every row again on any change of an item's data) and repaints
// only the entries on screen.
void PlaylistLevels::Renew() {
  const QSignalBlocker quiet(playlist_->model());
  for (const disc::TitleId id : tally_.TakeRemarks()) {
    const std::optional<std::size_t> row = disc_.IndexOf(id);
    if (!row) continue;
    const levels::TLevelMark mark = tally_.MarkOf(id);
    Show(*row, mark.Reasons, levels::MarkText(mark));
  }
  emit Renewed();
}

void PlaylistLevels::Show(std::size_t row, unsigned reasons, const std::string& why) {
  QListWidgetItem* item = playlist_->item(static_cast<int>(row));
  QString text = item->data(LineRole).toString();
  if (!why.empty()) text += '\n' + FromUtf8(why);
  const QVariant shown = item->data(TextRole);
  if (shown.isValid() && item->data(MarkRole).toUInt() == reasons && shown.toString() == text)
    return;
  item->setData(MarkRole, reasons);
  item->setData(TextRole, text);
  playlist_->viewport()->update(playlist_->visualItemRect(item));
}

QString PlaylistLevels::TotalToolTip() const {
  const QString own = totalLabel_->toolTip();
  const levels::TDiscLevels& disc = Disc();
  if (disc.Measured + disc.Unmeasurable == 0) return own;
  const QString levels = FromUtf8(levels::DiscLevelsText(disc));
  return own.isEmpty() ? levels : own + '\n' + levels;
}

// The label's own tooltip stays what the total says; the levels are added
// only where it is shown.
bool PlaylistLevels::eventFilter(QObject* watched, QEvent* event) {
  if (watched != totalLabel_ || event->type() != QEvent::ToolTip) return false;
  const auto* help = static_cast<QHelpEvent*>(event);
  QToolTip::showText(help->globalPos(), TotalToolTip(), totalLabel_);
  return true;
}

void PaintLevelsMark(QPainter* painter, const QRect& row, const QModelIndex& index) {
  const unsigned reasons = index.data(PlaylistLevels::MarkRole).toUInt();
  if (reasons == 0) return;
  // Red where the title would distort, orange where it is only too loud or
  // too quiet for its neighbours.
  const bool distorts = reasons & (levels::kMarkTruePeak | levels::kMarkClipped);
  const QColor colour = distorts ? QColor(0xd0, 0x10, 0x10) : QColor(0xe0, 0x80, 0x00);
  painter->fillRect(QRect(row.right() + 1 - kMarkWidth, row.top(), kMarkWidth, row.height()),
                    colour);
}

QString WithLevels(const QString& toolTip, const QModelIndex& index) {
  const QString text = index.data(PlaylistLevels::TextRole).toString();
  return text.isEmpty() ? toolTip : toolTip + '\n' + text;
}

}  // namespace sonelka

#include "app/PlaylistInfo.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QTimer>

#include "app/PathText.h"
#include "app/PoolTask.h"
#include "platform/qt/QtMessageBox.h"

namespace sonelka {

namespace {

// A layout quicker than this is made on the next turn of the event loop
// after a change; a slower one (a list of many thousand titles) waits so
// that laying out takes at most one part in kLayoutShare of the window's
// time, however fast the headers come back.
constexpr auto kQuickLayout = std::chrono::milliseconds(8);
constexpr int kLayoutShare = 5;

}  // namespace

PlaylistInfo::PlaylistInfo(QListWidget* playlist, QLabel* totalLabel, QObject* parent)
    : QObject(parent), playlist_(playlist), totalLabel_(totalLabel), reader_(ReadTitleInfo) {
  // Header reads wait on the disk, not the processor; two keep a slow file
  // from holding up the rest.
  pool_.setMaxThreadCount(2);
  QAbstractItemModel* model = playlist_->model();
  connect(model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { EntriesAdded(first, last); });
  connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this](const QModelIndex&, int first, int last) { EntriesGoing(first, last); });
  connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { Changed(); });
  connect(model, &QAbstractItemModel::rowsMoved, this, [this] { Changed(); });
  connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { entries_.clear(); });
  connect(model, &QAbstractItemModel::modelReset, this, [this] { Changed(); });
  LayOutNow();
}

PlaylistInfo::~PlaylistInfo() {
  pool_.clear();
  pool_.waitForDone();
}

void PlaylistInfo::SetReader(Reader reader) { reader_ = std::move(reader); }

void PlaylistInfo::SetPause(disc::Pause pause) {
  if (pause == pause_) return;
  pause_ = pause;
  Changed();
}

const PlaylistInfo::Entry* PlaylistInfo::Find(const QListWidgetItem* entry) const {
  const auto found = entries_.find(entry->data(TitleIdRole).toULongLong());
  return found == entries_.end() ? nullptr : &found->second;
}

TitleInfo PlaylistInfo::InfoOf(const QListWidgetItem* entry) const {
  const Entry* found = Find(entry);
  return found ? found->Info : TitleInfo{};
}

const CdTotal& PlaylistInfo::Total() {
  Update();
  return total_;
}

const disc::DiscLayout& PlaylistInfo::Layout() {
  Update();
  return layout_;
}

const disc::Track* PlaylistInfo::TrackOf(const Entry& entry) const {
  return entry.Track < layout_.Tracks.size() ? &layout_.Tracks[entry.Track] : nullptr;
}

QString PlaylistInfo::ToolTipOf(const QListWidgetItem* entry) {
  Update();
  const Entry* found = Find(entry);
  if (!found) return entry->text();
  return TitleToolTip(entry->text(), found->Info, static_cast<int>(found->Track) + 1,
                      TrackOf(*found));
}

bool PlaylistInfo::IsMarked(const QListWidgetItem* entry) {
  // Painted from the last layout while a slow one waits: painting must not
  // make it at once. The layout repaints the list when it comes.
  if (!layoutLater_) Update();
  const Entry* found = Find(entry);
  return found && sonelka::IsMarked(found->Info, TrackOf(*found));
}

void PlaylistInfo::EntriesAdded(int first, int last) {
  for (int row = first; row <= last; ++row) {
    QListWidgetItem* item = playlist_->item(row);
    const std::uint64_t id = nextId_++;
    item->setData(TitleIdRole, QVariant::fromValue<quint64>(id));
    entries_[id] = Entry{item, TitleInfo{}, static_cast<std::size_t>(-1)};
    StartRead(id, item->text());
  }
  Changed();
}

void PlaylistInfo::EntriesGoing(int first, int last) {
  for (int row = first; row <= last; ++row) {
    entries_.erase(playlist_->item(row)->data(TitleIdRole).toULongLong());
  }
}

void PlaylistInfo::StartRead(std::uint64_t id, const QString& path) {
  ++readsInFlight_;
  // The entry lives in the main thread: the result is posted to it. The
  // destructor waits for the pool, so `this` is alive while a task runs.
  RunOnPool(
      pool_, this, [reader = reader_, file = PathBytes(path)] { return reader(file); },
      [this, id](const TitleInfo& info) { Learnt(id, info); }, [this] { --readsInFlight_; });
}

void PlaylistInfo::Learnt(std::uint64_t id, const TitleInfo& info) {
  const auto found = entries_.find(id);
  if (found == entries_.end()) return;  // deleted while it was read
  found->second.Info = info;
  Changed();
  emit HeaderKnown(id, found->second.Item);
}

// Adding 10,000 titles one by one would otherwise lay the disc out 10,000
// times: one layout per turn of the event loop, after all that turn brought,
// or fewer for a list whose layout takes long.
void PlaylistInfo::Changed() {
  dirty_ = true;
  if (scheduled_) return;
  scheduled_ = true;
  const auto layOut = [this] {
    scheduled_ = false;
    layoutLater_ = false;
    platform::qt::RunHandler([this] { Update(); });
  };
  if (layoutTook_ < kQuickLayout) {
    QMetaObject::invokeMethod(this, layOut, Qt::QueuedConnection);
    return;
  }
  layoutLater_ = true;
  QTimer::singleShot(layoutTook_ * (kLayoutShare - 1), this, layOut);
}

void PlaylistInfo::Update() {
  if (dirty_) LayOutNow();
}

void PlaylistInfo::LayOutNow() {
  const auto start = std::chrono::steady_clock::now();
  dirty_ = false;
  // The titles and the layout keep their storage from one layout to the
  // next: a long list is laid out anew after every edit.
  std::vector<disc::DiscTitle>& titles = titles_;
  titles.clear();
  CdTotal total;
  total.Pause = pause_;
  for (int row = 0; row < playlist_->count(); ++row) {
    const auto found = entries_.find(playlist_->item(row)->data(TitleIdRole).toULongLong());
    if (found == entries_.end()) continue;  // cannot be: every entry is watched
    found->second.Track = titles.size();
    const TitleInfo& info = found->second.Info;
    if (info.State == TitleInfo::Reading::Pending) ++total.Pending;
    if (info.State == TitleInfo::Reading::Refused && !info.ExportOnly) ++total.Refused;
    titles.push_back(DiscTitleOf(info));
  }
  // Lengths come from the reader, far below the layout's bound.
  disc::LayOutInto(titles, pause_, layout_);
  total.Sectors = layout_.TotalSectors;
  // A title still being read would show as too short meanwhile.
  if (total.Pending == 0) total.Findings = layout_.Findings;
  total_ = std::move(total);
  ShowTotal();
  playlist_->viewport()->update();
  layoutTook_ = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  emit LaidOut();
}

void PlaylistInfo::ShowTotal() {
  totalLabel_->setText(CdTotalText(total_));
  totalLabel_->setToolTip(CdTotalToolTip(total_));
  // A new palette reaches the label through events and a repaint: only on
  // a change.
  if (IsTooLong(total_) == shownTooLong_) return;
  shownTooLong_ = IsTooLong(total_);
  QPalette palette;  // nothing set: the window's own colours
  if (shownTooLong_) palette.setColor(QPalette::WindowText, WarningColour());
  totalLabel_->setPalette(palette);
}

}  // namespace sonelka

#include "app/PlaylistInfo.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QTimer>
#include <utility>

#include "app/PathText.h"
#include "app/PoolTask.h"
#include "platform/qt/QtMessageBox.h"

namespace sonelka {

namespace {

// A layout quicker than this is made on the next turn of the event loop
// after a change; a slower one (a list of many thousand titles) waits so
// that laying out takes at most one part in kLayoutShare of the window's
// time, however fast the headers come back. Laid out from the first title
// changed on, a long list takes a few milliseconds a time: with a layout
// every turn, a list of 100,000 being opened took a third longer to show.
constexpr auto kQuickLayout = std::chrono::microseconds(1500);
constexpr int kLayoutShare = 5;

}  // namespace

PlaylistInfo::PlaylistInfo(QListWidget* playlist, QLabel* totalLabel, QObject* parent)
    : QObject(parent), playlist_(playlist), totalLabel_(totalLabel), reader_(ReadTitleInfo) {
  // Header reads wait on the disk, not the processor; two keep a slow file
  // from holding up the rest.
  pool_.setMaxThreadCount(2);
  disc_.Listen([this](const disc::DiscChange& change) { Heard(change); });
  // The rows as they change, into the model: the one place the two meet.
  QAbstractItemModel* model = playlist_->model();
  connect(model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { EntriesAdded(first, last); });
  connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
          [this](const QModelIndex&, int first, int last) {
            if (following_) return;
            disc_.Remove(static_cast<std::size_t>(first),
                         static_cast<std::size_t>(last - first + 1));
          });
  connect(model, &QAbstractItemModel::rowsMoved, this,
          [this](const QModelIndex&, int first, int last, const QModelIndex&, int before) {
            EntriesMoved(first, last, before);
          });
  connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
          [this] { disc_.Remove(0, disc_.Count()); });
  connect(model, &QAbstractItemModel::modelReset, this, [this] {
    if (playlist_->count() > 0) EntriesAdded(0, playlist_->count() - 1);
  });
  LayOutNow();
}

PlaylistInfo::~PlaylistInfo() {
  pool_.clear();
  pool_.waitForDone();
}

void PlaylistInfo::SetReader(Reader reader) { reader_ = std::move(reader); }

disc::TitleId PlaylistInfo::IdOf(const QListWidgetItem* entry) {
  return entry->data(TitleIdRole).toULongLong();
}

const disc::ModelTitle* PlaylistInfo::Find(const QListWidgetItem* entry) const {
  return disc_.Find(IdOf(entry));
}

TitleInfo PlaylistInfo::InfoOf(const QListWidgetItem* entry) const {
  const disc::ModelTitle* found = Find(entry);
  return found ? found->Facts : TitleInfo{};
}

const CdTotal& PlaylistInfo::Total() {
  Update();
  return total_;
}

const disc::DiscLayout& PlaylistInfo::Layout() {
  Update();
  return disc_.Layout();
}

const disc::Track* PlaylistInfo::TrackOf(const QListWidgetItem* entry, int& number) const {
  const std::optional<std::size_t> index = disc_.IndexOf(IdOf(entry));
  // While a slow layout waits, the tracks are those of the last one, and a
  // title past them has none yet.
  const disc::DiscLayout& layout = disc_.LastLayout();
  if (!index || *index >= layout.Tracks.size()) {
    number = 0;
    return nullptr;
  }
  number = static_cast<int>(*index) + 1;
  return &layout.Tracks[*index];
}

QString PlaylistInfo::ToolTipOf(const QListWidgetItem* entry) {
  Update();
  const disc::ModelTitle* found = Find(entry);
  if (!found) return entry->text();
  int number = 0;
  const disc::Track* track = TrackOf(entry, number);
  return TitleToolTip(entry->text(), found->Facts, number, track);
}

bool PlaylistInfo::IsMarked(const QListWidgetItem* entry) {
  // Painted from the last layout while a slow one waits: painting must not
  // make it at once. The layout repaints the list when it comes.
  if (!layoutLater_) Update();
  const disc::ModelTitle* found = Find(entry);
  int number = 0;
  return found && sonelka::IsMarked(found->Facts, TrackOf(entry, number));
}

void PlaylistInfo::EntriesAdded(int first, int last) {
  if (following_) return;
  std::vector<disc::TitleSource> sources;
  sources.reserve(static_cast<std::size_t>(last - first + 1));
  for (int row = first; row <= last; ++row)
    sources.push_back({PathBytes(playlist_->item(row)->text()), 0, 0});
  const std::vector<disc::TitleId> ids = disc_.Insert(static_cast<std::size_t>(first), sources);
  for (int row = first; row <= last; ++row) {
    const std::size_t at = static_cast<std::size_t>(row - first);
    playlist_->item(row)->setData(TitleIdRole, QVariant::fromValue<quint64>(ids[at]));
    StartRead(ids[at], sources[at].Path);
  }
}

// Qt names the row the moved ones went before, counted before the move.
void PlaylistInfo::EntriesMoved(int first, int last, int before) {
  const auto count = static_cast<std::size_t>(last - first + 1);
  const auto from = static_cast<std::size_t>(first);
  const auto to = static_cast<std::size_t>(before > first ? before - (last - first + 1) : before);
  disc_.Move(from, count, to);
}

disc::TitleId PlaylistInfo::Split(disc::TitleId id, std::int64_t at) {
  const std::optional<std::size_t> index = disc_.IndexOf(id);
  if (!index) return 0;
  const disc::TitleId added = disc_.Split(id, at);
  auto* entry = new QListWidgetItem(playlist_->item(static_cast<int>(*index))->text());
  entry->setData(TitleIdRole, QVariant::fromValue<quint64>(added));
  const bool was = std::exchange(following_, true);
  playlist_->insertItem(static_cast<int>(*index) + 1, entry);
  following_ = was;
  return added;
}

void PlaylistInfo::Join(disc::TitleId id) {
  const std::optional<std::size_t> index = disc_.IndexOf(id);
  if (!index) return;
  disc_.Join(id);
  const bool was = std::exchange(following_, true);
  delete playlist_->takeItem(static_cast<int>(*index) + 1);
  following_ = was;
}

void PlaylistInfo::StartRead(disc::TitleId id, const std::string& path) {
  ++readsInFlight_;
  // The entry lives in the main thread: the result is posted to it. The
  // destructor waits for the pool, so `this` is alive while a task runs.
  RunOnPool(
      pool_, this, [reader = reader_, file = path] { return reader(file); },
      [this, id](const TitleInfo& info) { disc_.SetFacts(id, info); },
      [this] { --readsInFlight_; });
}

void PlaylistInfo::Heard(const disc::DiscChange& change) {
  using Kind = disc::DiscChange::Kind;
  // Levels show nowhere in the layout or the total; of the user's choices
  // those do that move a track (a pause, pregap audio, index points).
  if (change.What == Kind::Levels) return;
  if (change.What == Kind::Choice && disc_.LayoutCurrent()) return;
  Changed();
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
  QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(layoutTook_ * (kLayoutShare - 1)),
                     this, layOut);
}

void PlaylistInfo::Update() {
  if (dirty_) LayOutNow();
}

void PlaylistInfo::LayOutNow() {
  const auto start = std::chrono::steady_clock::now();
  dirty_ = false;
  const disc::DiscLayout& layout = disc_.Layout();
  CdTotal total;
  total.Pause = disc_.DefaultPause();
  total.Pending = static_cast<int>(disc_.PendingCount());
  total.Refused = static_cast<int>(disc_.RefusedCount());
  total.Sectors = layout.TotalSectors;
  // A title still being read would show as too short meanwhile.
  if (total.Pending == 0) total.Findings = layout.Findings;
  total_ = std::move(total);
  ShowTotal();
  playlist_->viewport()->update();
  layoutTook_ = std::chrono::duration_cast<std::chrono::microseconds>(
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

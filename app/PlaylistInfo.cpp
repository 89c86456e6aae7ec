#include "app/PlaylistInfo.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPalette>

namespace sonelka {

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
  connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { ShowTotal(); });
  connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    entries_.clear();
    total_ = CdTotal{};
  });
  connect(model, &QAbstractItemModel::modelReset, this, [this] { ShowTotal(); });
  ShowTotal();
}

PlaylistInfo::~PlaylistInfo() {
  pool_.clear();
  pool_.waitForDone();
}

void PlaylistInfo::SetReader(Reader reader) { reader_ = std::move(reader); }

TitleInfo PlaylistInfo::InfoOf(const QListWidgetItem* entry) const {
  const auto found = entries_.find(entry->data(TitleIdRole).toULongLong());
  return found == entries_.end() ? TitleInfo{} : found->second.Info;
}

// Adds or takes away what one entry counts for.
void PlaylistInfo::Count(const TitleInfo& info, int sign) {
  switch (info.State) {
    case TitleInfo::Reading::Pending:
      total_.Pending += sign;
      break;
    case TitleInfo::Reading::Refused:
      total_.Refused += sign;
      break;
    case TitleInfo::Reading::Known:
      total_.Frames += sign * info.CdFrames;
      break;
  }
}

void PlaylistInfo::EntriesAdded(int first, int last) {
  for (int row = first; row <= last; ++row) {
    QListWidgetItem* item = playlist_->item(row);
    const std::uint64_t id = nextId_++;
    item->setData(TitleIdRole, QVariant::fromValue<quint64>(id));
    entries_[id] = Entry{item, TitleInfo{}};
    Count(TitleInfo{}, +1);
    ShowEntry(item, TitleInfo{});
    StartRead(id, item->text());
  }
  ShowTotal();
}

void PlaylistInfo::EntriesGoing(int first, int last) {
  for (int row = first; row <= last; ++row) {
    const auto found = entries_.find(playlist_->item(row)->data(TitleIdRole).toULongLong());
    if (found == entries_.end()) continue;
    Count(found->second.Info, -1);
    entries_.erase(found);
  }
}

void PlaylistInfo::StartRead(std::uint64_t id, const QString& path) {
  ++readsInFlight_;
  pool_.start([this, id, reader = reader_, file = QFile::encodeName(path).toStdString()] {
    // Nothing may leave a pool thread; a result that cannot be delivered is
    // lost, and the entry stays unread.
    try {
      const TitleInfo info = reader(file);
      // Posted, not called: the entry lives in the main thread. The
      // destructor waits for this task, so `this` is alive while it posts.
      QMetaObject::invokeMethod(
          this, [this, id, info] { Learnt(id, info); }, Qt::QueuedConnection);
    } catch (...) {
    }
    --readsInFlight_;
  });
}

void PlaylistInfo::Learnt(std::uint64_t id, const TitleInfo& info) {
  const auto found = entries_.find(id);
  if (found == entries_.end()) return;  // deleted while it was read
  Count(found->second.Info, -1);
  found->second.Info = info;
  Count(info, +1);
  ShowEntry(found->second.Item, info);
  ShowTotal();
}

void PlaylistInfo::ShowEntry(QListWidgetItem* entry, const TitleInfo& info) {
  entry->setToolTip(TitleToolTip(entry->text(), info));
  if (IsMarked(info)) entry->setForeground(WarningColour());
}

void PlaylistInfo::ShowTotal() {
  const CdTotal& total = total_;
  totalLabel_->setText(CdTotalText(total));
  totalLabel_->setToolTip(CdTotalToolTip(total));
  // A new palette reaches the label through events and a repaint: only on
  // a change.
  if (IsTooLong(total) == shownTooLong_) return;
  shownTooLong_ = IsTooLong(total);
  QPalette palette;  // nothing set: the window's own colours
  if (shownTooLong_) palette.setColor(QPalette::WindowText, WarningColour());
  totalLabel_->setPalette(palette);
}

}  // namespace sonelka

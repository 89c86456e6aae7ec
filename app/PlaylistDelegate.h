#pragma once
// Draws a playlist entry as its track number and the file name, the folder
// shortened to fit (EntryText.h), in the warning colour when a burner would
// refuse the title or the disc cannot hold it; its tooltip comes from the
// playlist's info when asked for, so that a new layout rewrites no item.
// The entry's own string stays the full path. Main thread only.
#include <QListWidget>

#include "app/ListItemDelegate.h"

namespace sonelka {

class PlaylistInfo;

class PlaylistDelegate : public ListItemDelegate {
 public:
  // The list owns the delegate; info must outlive the list's painting.
  PlaylistDelegate(QListWidget* list, PlaylistInfo* info, int itemHeight);

  // As high as every row; no wider than nothing, so that the list never
  // scrolls sideways: each entry is shortened to the list's width instead.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // What the entry at row shows of its path, in the width the list's rows
  // were last painted with.
  QString ShownAt(int row) const;

 private:
  struct Drawn {
    QRect Number;
    QRect Text;
    QString Shown;
  };
  // Where the number and the path go in an item prepared by initStyleOption.
  Drawn Place(const QStyleOptionViewItem& item, const QString& path) const;

  QListWidget* list_;
  PlaylistInfo* info_;
  mutable int shownWidth_ = 0;  // of the path, as last painted
};

}  // namespace sonelka

#pragma once
// Draws list rows of one fixed height, each indented by the level stored in
// the item's IndentRole (the folder list's tree steps).
#include <QAbstractItemView>
#include <QStyledItemDelegate>

namespace sonelka {

class ListItemDelegate : public QStyledItemDelegate {
 public:
  static constexpr int IndentRole = Qt::UserRole + 1;
  static constexpr int IndentStep = 8;  // pixels a level

  ListItemDelegate(int itemHeight, QObject* parent)
      : QStyledItemDelegate(parent), itemHeight_(itemHeight) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  int itemHeight_;
};

// Gives every row of the view the same height (the view owns the delegate).
void SetItemHeight(QAbstractItemView* view, int height);

}  // namespace sonelka

/*
 * Overrides only the height and the left edge of a row and leaves the rest to Qt's delegate.
 */
#include "app/ListItemDelegate.h"

namespace sonelka {

QSize ListItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(itemHeight_);
  return size;
}

void ListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem indented = option;
  // Level 2 moves the left edge by 16 pixels while the right edge stays; an item without the role
  // reads as 0.
  indented.rect.setLeft(option.rect.left() + index.data(IndentRole).toInt() * IndentStep);
  QStyledItemDelegate::paint(painter, indented, index);
}

void SetItemHeight(QAbstractItemView* view, int height) {
  // setItemDelegate takes no ownership, so the view is made the parent.
  view->setItemDelegate(new ListItemDelegate(height, view));
}

}  // namespace sonelka

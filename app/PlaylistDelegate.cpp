/*
 * Paints a row in two steps: the style draws the item without its text, then the number and the
 * shortened path are drawn over it where Place puts them. The path's width from the last painted
 * row is kept in shownWidth_ for ShownAt. Numbers come from the row and marks from the info at
 * each painting, so moving an entry needs no change to its item.
 */
#include "app/PlaylistDelegate.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include "app/CdTexts.h"
#include "app/EntryText.h"
#include "app/PlaylistInfo.h"
#include "app/PlaylistLevels.h"

namespace sonelka {

namespace {

constexpr int kNumberGap = 4;  // pixels between the number and the name

}  // namespace

PlaylistDelegate::PlaylistDelegate(QListWidget* list, PlaylistInfo* info, int itemHeight)
    : ListItemDelegate(itemHeight, list), list_(list), info_(info) {}

QSize PlaylistDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  return {0, ListItemDelegate::sizeHint(option, index).height()};
}

PlaylistDelegate::Drawn PlaylistDelegate::Place(const QStyleOptionViewItem& item,
                                                const QString& path) const {
  const QWidget* widget = item.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  const QFontMetrics& metrics = item.fontMetrics;
  // As wide as the largest number, so that the names start in one column.
  const QString widest(QString::number(list_->count()).size(), QChar('0'));
  Drawn drawn;
  drawn.Text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
  drawn.Number = drawn.Text;
  drawn.Number.setWidth(metrics.horizontalAdvance(widest));
  // right() is the last pixel inside: a number at 3, 21 wide, ends at 23, and the path starts at
  // 28.
  drawn.Text.setLeft(drawn.Number.right() + 1 + kNumberGap);
  drawn.Shown = ShownPath(path, drawn.Text.width(), [&metrics](const QString& candidate) {
    return metrics.horizontalAdvance(candidate);
  });
  return drawn;
}

// The row must exist. Before the first painting the width is 0.
QString PlaylistDelegate::ShownAt(int row) const {
  const QFontMetrics metrics(list_->font());
  return ShownPath(list_->item(row)->text(), shownWidth_, [&metrics](const QString& candidate) {
    return metrics.horizontalAdvance(candidate);
  });
}

void PlaylistDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QString path = item.text;
  // The path is saved above; left in the item, the style would draw it in full beneath the
  // shortened one.
  item.text.clear();
  const QWidget* widget = option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
  const Drawn drawn = Place(item, path);
  shownWidth_ = drawn.Text.width();

  const QListWidgetItem* entry = list_->item(index.row());
  const bool selected = item.state & QStyle::State_Selected;
  QColor colour = item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  // A selected row keeps the highlight's text colour, so its mark shows only once it is
  // deselected.
  if (!selected && entry && info_ && info_->IsMarked(entry)) colour = WarningColour();
  painter->save();
  painter->setPen(colour);
  painter->setFont(item.font);
  painter->drawText(drawn.Number, Qt::AlignRight | Qt::AlignVCenter,
                    QString::number(index.row() + 1));
  painter->drawText(drawn.Text, Qt::AlignLeft | Qt::AlignVCenter, drawn.Shown);
  // Drawn after the texts and given the whole row, not just the text's part.
  PaintLevelsMark(painter, option.rect, index);
  painter->restore();
}

bool PlaylistDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
  const QListWidgetItem* entry = index.isValid() ? list_->item(index.row()) : nullptr;
  if (event->type() != QEvent::ToolTip || !entry || !info_) {
    return ListItemDelegate::helpEvent(event, view, option, index);
  }
  // ToolTipOf brings the layout up to date first, while painting may still show the last one. The
  // rectangle hides the tooltip once the mouse leaves the row.
  QToolTip::showText(event->globalPos(), WithLevels(info_->ToolTipOf(entry), index),
                     view->viewport(), view->visualRect(index));
  return true;
}

}  // namespace sonelka

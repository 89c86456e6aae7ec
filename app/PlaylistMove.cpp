// Moving an entry of the playlist. Main thread only.
#include "app/QelMMP2.h"

void TForm1::MoveEntry(int from, int to) {
  const int count = ListBox1->count();
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
  const auto current = player_.IndexAfterMove(from, to);
  if (!current) return;
  // The model moves the item itself, so what is known of it stays with it;
  // its destination is the row before which it goes in the list as it is.
  if (!ListBox1->model()->moveRow(QModelIndex(), from, QModelIndex(), to > from ? to + 1 : to)) {
    return;
  }
  CurrentIndex = *current;
  ListBox1->setCurrentRow(to);
}

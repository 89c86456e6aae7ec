// Moving an entry of the playlist. Main thread only.
#include <limits>

#include "app/QelMMP2.h"

namespace {

// Where the position `at` goes when the entry at `from` moves to `to`.
int Followed(int at, int from, int to) {
  if (at == from) return to;
  if (from < at && at <= to) return at - 1;
  if (to <= at && at < from) return at + 1;
  return at;
}

}  // namespace

void TForm1::MoveEntry(int from, int to) {
  const int count = ListBox1->count();
  if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
  const bool follows = CurrentIndex < count;
  const int current = follows ? Followed(CurrentIndex, from, to) : CurrentIndex;
  // CurrentIndex has 16 bits: the current title cannot go where it cannot point.
  if (current > std::numeric_limits<std::uint16_t>::max()) return;
  // The model moves the item itself, so what is known of it stays with it;
  // its destination is the row before which it goes in the list as it is.
  if (!ListBox1->model()->moveRow(QModelIndex(), from, QModelIndex(), to > from ? to + 1 : to)) {
    return;
  }
  // The current title is a place in the list: it moves with its entry, so
  // that the title after it in the new order comes next. A place past the
  // end (after deletions) names no entry and stays.
  CurrentIndex = static_cast<std::uint16_t>(current);
  ListBox1->setCurrentRow(to);
}

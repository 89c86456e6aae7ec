// Moving playlist entries while a title plays: by Alt+Up/Alt+Down and by
// dragging within the list. What plays goes on, and the current title's
// place follows its entry, so the next advance takes the entry after it in
// the new order. Checked on the mixed output, bit-exact.
#include <QMimeData>
#include <QTest>

#include "PlayerFixture.h"
#include "app/EntryText.h"
#include "app/PlaylistInput.h"

using namespace player;

namespace {

// Drops the entry at row `from` onto the middle of the upper half of row
// `onto`, as a drag within the list ends.
void DragEntry(QListWidget* list, int from, int onto) {
  QMimeData mime;
  mime.setData(sonelka::kPlaylistRowMime, sonelka::EntryDragData(from));
  const QRect target = list->visualRect(list->model()->index(onto, 0));
  const QPointF at(target.center().x(), target.top() + 2);
  QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list->viewport(), &drop);
  ASSERT_TRUE(drop.isAccepted());
}

QStringList Names(const QListWidget* list) {
  QStringList names;
  for (int row = 0; row < list->count(); ++row) names << list->item(row)->text().section('/', -1);
  return names;
}

}  // namespace

TEST_F(PlayerTest, MovedEntriesLeaveWhatPlaysAloneAndTheNextTitleFollowsTheNewOrder) {
  MakeTitle("a.wav", 0.6);
  MakeTitle("b.wav", 0.3);
  MakeTitle("c.wav", 0.4);
  TForm1& form = OpenPlayer();
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) Add(name);
  Press(form.StartButton);
  Play(0.2);

  // The playing entry, selected as it was opened, one down by key.
  ASSERT_EQ(form.ListBox1->currentRow(), 0);
  QTest::keyClick(form.ListBox1, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(Names(form.ListBox1), (QStringList{"b.wav", "a.wav", "c.wav"}));
  EXPECT_EQ(form.CurrentIndex, 1);
  EXPECT_EQ(form.ListBox1->currentRow(), 1);
  // Another entry dragged before it: the current title's place moves on.
  DragEntry(form.ListBox1, 2, 0);
  EXPECT_EQ(Names(form.ListBox1), (QStringList{"c.wav", "b.wav", "a.wav"}));
  EXPECT_EQ(form.CurrentIndex, 2);
  // A move past either end changes nothing.
  form.ListBox1->setCurrentRow(0);
  QTest::keyClick(form.ListBox1, Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(Names(form.ListBox1), (QStringList{"c.wav", "b.wav", "a.wav"}));
  EXPECT_TRUE(Playing());
  EXPECT_TRUE(messages_.empty());

  // a plays to its end unbroken; it is last now, so the first entry follows.
  Play(5.0);
  auto heard = Heard();
  ASSERT_GE(heard.size(), 4u);
  heard.resize(4);
  EXPECT_EQ(heard,
            (std::vector<Piece>{Whole("a.wav"), Whole("c.wav"), Whole("b.wav"), Whole("a.wav")}));
}

TEST_F(PlayerTest, MovingAnEntryWhileStoppedKeepsTheCurrentTitleForTheNextStart) {
  MakeTitle("a.wav", 0.3);
  MakeTitle("b.wav", 0.3);
  MakeTitle("c.wav", 0.3);
  TForm1& form = OpenPlayer();
  for (const char* name : {"a.wav", "b.wav", "c.wav"}) Add(name);
  Press(form.StartButton);
  Play(0.1);
  Press(form.WeiterButton);
  Settle();
  ASSERT_EQ(form.CurrentIndex, 1);  // b
  Press(form.StopButton);
  Settle();
  form.MoveEntry(1, 2);  // b last: a c b
  EXPECT_EQ(form.CurrentIndex, 2);
  form.MoveEntry(0, 1);  // c a b: b's place is untouched
  EXPECT_EQ(form.CurrentIndex, 2);
  Heard();
  Press(form.StartButton);
  Play(1.5);
  auto heard = Heard();
  ASSERT_GE(heard.size(), 2u);
  heard.resize(2);
  EXPECT_EQ(heard, (std::vector<Piece>{Whole("b.wav"), Whole("c.wav")}));
}

// What an entry shows in a width, with every character one unit wide.
TEST(EntryText, TheFileNameStaysWholeAndTheFolderIsShortenedInTheMiddle) {
  const sonelka::TextWidth chars = [](const QString& text) { return int(text.size()); };
  const QString path = "/home/anna/Musik/Hochzeit-CD/03 Walzer.wav";  // 42 characters
  struct Case {
    int width;
    const char* shown;
  };
  const Case cases[] = {
      {42, "/home/anna/Musik/Hochzeit-CD/03 Walzer.wav"},
      {41, "…/anna/Musik/Hochzeit-CD/03 Walzer.wav"},
      {37, "…/Musik/Hochzeit-CD/03 Walzer.wav"},
      {32, "…/Hochzeit-CD/03 Walzer.wav"},
      {26, "…/03 Walzer.wav"},
      {14, "03 Walzer.wav"},
      {9, "03 W….wav"},
      {1, "…"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sonelka::ShownPath(path, c.width, chars), QString(c.shown)) << c.width;
  }
  EXPECT_EQ(sonelka::ShownPath("a.wav", 3, chars), "a…v");
  EXPECT_EQ(sonelka::ShownPath("dir/a.wav", 6, chars), "a.wav");
  // The first folder stays when it is shorter than what is left out.
  EXPECT_EQ(sonelka::ShownPath("/a/bbbbbbbbbb/cc/name", 19, chars), "/a/…/cc/name");
}

// Keyboard and mouse habits: Enter in the file list adds, Delete in the
// playlist deletes, and WAV files dropped on the playlist are added in the
// order dropped, each through the window's own handlers.
#include <QUrl>

#include "cd_fixture.h"

namespace cd {
namespace {

// The state of six buttons, compared as a whole so that one expectation pins them all.
// Initialisers are positional: EnabledOf and the constants must follow the order of the fields.
struct Enabled {
  bool start, pause, stop, weiter, del, delAll;
  bool operator==(const Enabled&) const = default;
};
// GoogleTest finds this through the argument's namespace, so it must stay beside Enabled; a failed
// comparison then names each button.
void PrintTo(const Enabled& e, std::ostream* out) {
  *out << "start " << e.start << " pause " << e.pause << " stop " << e.stop << " weiter "
       << e.weiter << " del " << e.del << " delAll " << e.delAll;
}
Enabled EnabledOf(const TForm1& f) {
  return {f.StartButton->isEnabled(),  f.PauseButton->isEnabled(), f.StopButton->isEnabled(),
          f.WeiterButton->isEnabled(), f.DelButton->isEnabled(),   f.DelAllButton->isEnabled()};
}
// After Add of a title while nothing plays, with one title or more.
constexpr Enabled kAddedOne{true, false, false, false, true, true};
constexpr Enabled kAddedMore{true, false, false, true, true, true};
constexpr Enabled kIdle{false, false, false, false, false, false};

class InputTest : public CdWindowTest {
 protected:
  void SetUp() override {
    CdWindowTest::SetUp();
    // One, two and three seconds at 75 frames each. The files must exist before Open, because
    // SelectFile does not reread the folder as Add does.
    WriteCdTitle("a.wav", 75);
    WriteCdTitle("b.WAV", 150);
    WriteCdTitle("c.wav", 225);
    WriteText("notes.txt", "Trackliste");
    // A folder named like a title shows that the ending alone does not make an entry.
    MakeFolder("music/folder.wav");
    Open();
  }
  // Only selects, leaving the key press to the test. A failed ASSERT here ends this helper, not
  // the test that called it.
  void SelectFile(const QString& name) {
    const auto found = form_->FileListBox1->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    form_->FileListBox1->setCurrentItem(found.front());
  }
  // Does not check that the files exist, so a test can also name a missing one.
  QList<QUrl> Urls(const QStringList& names) const {
    QList<QUrl> urls;
    for (const QString& name : names) urls << QUrl::fromLocalFile(Music(name));
    return urls;
  }
};

TEST_F(InputTest, EnterInTheFileListAddsTheSelectedFile) {
  QTest::keyClick(form_->FileListBox1, Qt::Key_Return);  // nothing selected
  EXPECT_EQ(form_->ListBox1->count(), 0);
  EXPECT_EQ(EnabledOf(*form_), kIdle);

  SelectFile("c.wav");
  QTest::keyClick(form_->FileListBox1, Qt::Key_Return);
  EXPECT_EQ(Entries(), QStringList({Music("c.wav")}));
  EXPECT_EQ(EnabledOf(*form_), kAddedOne);
  SelectFile("a.wav");
  QTest::keyClick(form_->FileListBox1, Qt::Key_Enter);  // the keypad's
  EXPECT_EQ(Entries(), QStringList({Music("c.wav"), Music("a.wav")}));
  EXPECT_EQ(EnabledOf(*form_), kAddedMore);
}

TEST_F(InputTest, DeleteInThePlaylistDeletesTheSelectedEntry) {
  for (const char* name : {"a.wav", "b.WAV", "c.wav"}) Add(name);
  ASSERT_TRUE(WaitForReads());
  // Lead-in, three titles of 2 s and two pauses.
  EXPECT_EQ(TotalText(), "0:12 / 74:00");

  // clearSelection leaves the current row as it is, so Delete has to go by the selection.
  form_->ListBox1->clearSelection();
  QTest::keyClick(form_->ListBox1, Qt::Key_Delete);  // nothing selected
  EXPECT_EQ(form_->ListBox1->count(), 3);

  SelectEntry(1);
  QTest::keyClick(form_->ListBox1, Qt::Key_Delete);
  EXPECT_EQ(Entries(), QStringList({Music("a.wav"), Music("c.wav")}));
  // Lead-in 2, a 1, one pause 2 and c 3 make 8 seconds: the deleted title takes a pause with it.
  EXPECT_EQ(TotalText(), "0:08 / 74:00");
  EXPECT_EQ(EnabledOf(*form_), kAddedMore);
  SelectEntry(1);
  QTest::keyClick(form_->ListBox1, Qt::Key_Delete);
  EXPECT_EQ(EnabledOf(*form_), kAddedOne);  // "Weiter" off with one title
  SelectEntry(0);
  QTest::keyClick(form_->ListBox1, Qt::Key_Delete);
  EXPECT_EQ(form_->ListBox1->count(), 0);
  EXPECT_EQ(EnabledOf(*form_), kIdle);
  EXPECT_EQ(TotalText(), "0:00 / 74:00");
}

TEST_F(InputTest, DroppedWavFilesAreAddedInTheOrderDroppedAndOthersIgnored) {
  // Three of the seven count: the text file, the folder, the missing file and the web address drop
  // out, while the upper-case ending is accepted.
  const QList<QUrl> urls =
      Urls({"c.wav", "notes.txt", "a.wav", "folder.wav", "b.WAV", "gone.wav"}) +
      QList<QUrl>{QUrl("https://example.org/d.wav")};
  // One usable file is enough for the whole drag to be taken.
  ASSERT_TRUE(Drop(urls));
  EXPECT_EQ(Entries(), QStringList({Music("c.wav"), Music("a.wav"), Music("b.WAV")}));
  EXPECT_EQ(EnabledOf(*form_), kAddedMore);
  ASSERT_TRUE(WaitForReads());
  EXPECT_EQ(TotalText(), "0:12 / 74:00");
  EXPECT_EQ(ToolTipOf(2), Music("b.WAV") + "\n0:02, 44.100 Hz, 16 Bit, Stereo");
}

TEST_F(InputTest, ADragWithoutWavFilesIsRefused) {
  EXPECT_FALSE(Drag(Urls({"notes.txt", "folder.wav"})));
  // Drop returns false once the drag is refused, so no drop event is sent.
  EXPECT_FALSE(Drop(Urls({"notes.txt"})));
  EXPECT_EQ(form_->ListBox1->count(), 0);
  EXPECT_EQ(EnabledOf(*form_), kIdle);
}

}  // namespace
}  // namespace cd

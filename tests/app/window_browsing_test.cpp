// Browsing with the drive box, the folder list and the file list, and how
// StartDir follows the folder shown.
#include <QTest>

#include "WindowFixture.h"
#include "platform/ProgramPath.h"

namespace {

// Texts come in row order, so comparing them checks the sorting along with the contents.
QStringList Texts(const QListWidget* list) {
  QStringList texts;
  for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
  return texts;
}

// Gives null when no row has this text, which callers must check, and the first match when several
// do.
QListWidgetItem* ItemNamed(QListWidget* list, const QString& text) {
  const auto found = list->findItems(text, Qt::MatchExactly);
  return found.isEmpty() ? nullptr : found.first();
}

}  // namespace

TEST_F(WindowTest, OpensInStartDirAndCreationLeavesStartDirAlone) {
  MakeFolder("music/sub1");
  MakeFolder("music/Sub0");
  MakeFile("music/a.wav");
  StartDir = StdPath("music");

  // Opened without being activated, so that what creation does can be checked apart from what
  // ShowAndActivate adds below.
  TForm1& form = Open(false);
  // Creation passes through the drive's root on its way: tracking then
  // would have left StartDir there.
  EXPECT_EQ(StartDir, StdPath("music"));
  // While this is off, folder changes do not reach StartDir; activation turns it on.
  EXPECT_EQ(form.DirTracking, LongFalse);
  EXPECT_EQ(form.DirectoryListBox1->Directory(), Path("music"));
  EXPECT_EQ(form.DriveComboBox1->Drive(), "/");
  EXPECT_EQ(Texts(form.FileListBox1), QStringList{"a.wav"});

  form.ShowAndActivate();
  EXPECT_EQ(StartDir, StdPath("music"));
  EXPECT_EQ(form.DirTracking, LongTrue);
  EXPECT_TRUE(messages_.empty());

  // The chain from the root down, the current folder selected, then its
  // subfolders without regard to case.
  const QStringList texts = Texts(form.DirectoryListBox1);
  const QStringList chain = QString(Path("music")).split('/', Qt::SkipEmptyParts);
  // For a folder "/tmp/x/music" the chain has three names; the root before it and the two
  // subfolders after it make six rows.
  ASSERT_EQ(texts.size(), chain.size() + 3);
  EXPECT_EQ(texts.first(), "/");
  EXPECT_EQ(texts.mid(1, chain.size()), chain);
  EXPECT_EQ(texts.mid(chain.size() + 1), (QStringList{"Sub0", "sub1"}));
  EXPECT_EQ(form.DirectoryListBox1->currentItem()->text(), "music");
}

TEST_F(WindowTest, StartDirOnAnotherDriveShowsThatDrive) {
  MakeFolder("vol2/deep/er");
  StartDir = StdPath("vol2/deep");
  TForm1& form = Open();
  // The folder lies below "/" as well, so the deeper volume has to win over the root drive.
  EXPECT_EQ(form.DriveComboBox1->Drive(), Path("vol2"));
  EXPECT_EQ(form.DirectoryListBox1->Directory(), Path("vol2/deep"));
  // The chain starts at that volume's root.
  EXPECT_EQ(Texts(form.DirectoryListBox1), (QStringList{Path("vol2"), "deep", "er"}));
  EXPECT_EQ(StartDir, StdPath("vol2/deep"));
}

TEST_F(WindowTest, EmptyStartDirOpensTheProgramFolder) {
  // StartDir is not set here. The program folder is shown in its place and also written to
  // StartDir, as the checks below require.
  TForm1& form = Open();
  const QString programFolder = QString::fromStdString(platform::ProgramFolder());
  EXPECT_EQ(form.DirectoryListBox1->Directory(), programFolder);
  EXPECT_EQ(StartDir, platform::ProgramFolder());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowTest, EnteringAFolderUpdatesFileListAndStartDir) {
  enum class How { DoubleClick, EnterKey };
  // Both ways of entering must have the same effect; each round sets StartDir anew and opens its
  // own window.
  for (How how : {How::DoubleClick, How::EnterKey}) {
    SCOPED_TRACE(how == How::DoubleClick ? "double-click" : "Enter");
    MakeFolder("music/sub1");
    MakeFile("music/sub1/one.wav");
    MakeFile("music/top.wav");
    StartDir = StdPath("music");
    TForm1& form = Open();
    TDirectoryListBox* list = form.DirectoryListBox1;

    const auto enter = [&](const QString& text) {
      QListWidgetItem* item = ItemNamed(list, text);
      // A failed ASSERT leaves only this lambda, which keeps a null item from being used below;
      // the test itself goes on.
      ASSERT_NE(item, nullptr) << text.toStdString();
      // The mouse events go to a point in the viewport, so the row must be scrolled into view
      // before its rectangle is asked for.
      list->scrollToItem(item);
      if (how == How::DoubleClick) {
        // As the system delivers it: a click, then the second press as a double-click.
        const QPoint at = list->visualItemRect(item).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
      } else {
        // The key names no row: it acts on the current one, which therefore has to be set first.
        list->setCurrentItem(item);
        QTest::keyClick(list, Qt::Key_Return);
      }
    };

    enter("sub1");
    EXPECT_EQ(list->Directory(), Path("music/sub1"));
    EXPECT_EQ(Texts(form.FileListBox1), QStringList{"one.wav"});
    EXPECT_EQ(StartDir, StdPath("music/sub1"));

    enter("music");  // back up through the chain
    EXPECT_EQ(list->Directory(), Path("music"));
    EXPECT_EQ(Texts(form.FileListBox1), QStringList{"top.wav"});
    EXPECT_EQ(StartDir, StdPath("music"));
    EXPECT_TRUE(messages_.empty());
    form_.reset();
  }
}

TEST_F(WindowTest, FileListShowsOnlyWavFilesWhateverTheirCase) {
  // A folder may bear a title's name, but only files belong in the list.
  MakeFolder("music/folder.wav");
  for (const char* name :
       {"b.wav", "A.WAV", "c.Wav", "notes.txt", "wav", "x.wav.bak", ".hidden.wav"}) {
    MakeFile(QString("music/") + name);
  }
  // A link to a file is listed like a file; the next one, whose target does not exist, is not.
  ASSERT_TRUE(QFile::link(Path("music/b.wav"), Path("music/link.wav")));
  ASSERT_TRUE(QFile::link(Path("music/missing"), Path("music/broken.wav")));
  StartDir = StdPath("music");
  TForm1& form = Open();

  EXPECT_EQ(Texts(form.FileListBox1), (QStringList{"A.WAV", "b.wav", "c.Wav", "link.wav"}));
  EXPECT_EQ(form.FileListBox1->FileName(), "");  // nothing selected
  form.FileListBox1->setCurrentRow(0);
  // The list shows bare names, while FileName gives the full path of the selected one.
  EXPECT_EQ(form.FileListBox1->FileName(), Path("music/A.WAV"));
}

TEST_F(WindowTest, ChoosingAnotherDriveGoesToItsCurrentFolder) {
  MakeFolder("music");
  MakeFolder("vol2/cd1");
  MakeFile("vol2/track.wav");
  StartDir = StdPath("music");
  TForm1& form = Open();
  TDriveComboBox* drives = form.DriveComboBox1;

  // Its root first: nothing has been shown on that drive yet.
  QTest::keyClick(drives, Qt::Key_Down);
  EXPECT_EQ(drives->Drive(), Path("vol2"));
  EXPECT_EQ(form.DirectoryListBox1->Directory(), Path("vol2"));
  EXPECT_EQ(Texts(form.FileListBox1), QStringList{"track.wav"});
  EXPECT_EQ(StartDir, StdPath("vol2"));

  // Moves vol2 off its root, so that coming back can show which folder was remembered: "/" returns
  // to music, then vol2 to cd1 and not to its root. StartDir follows each time.
  form.DirectoryListBox1->SetDirectory(Path("vol2/cd1"));
  QTest::keyClick(drives, Qt::Key_Up);
  EXPECT_EQ(drives->Drive(), "/");
  EXPECT_EQ(StartDir, StdPath("music"));  // the folder last shown on "/"
  QTest::keyClick(drives, Qt::Key_Down);
  EXPECT_EQ(StartDir, StdPath("vol2/cd1"));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(WindowTest, AFolderThatCannotBeEnteredOpensTheProgramFolderAndIsReportedOnce) {
  struct Case {
    const char* what;
    std::string startDir;
    bool removeVolume;
    std::string named;  // what the report names
  };
  MakeFolder("vol2");
  // The report names what is missing: the whole folder in the first case, the text as given in the
  // second, and in the third only the volume, since vol2 itself is gone and not just "cd" in it.
  const Case cases[] = {
      {"folder gone", StdPath("gone/away"), false, StdPath("gone/away")},
      {"no full path", "musik/alt", false, "musik/alt"},
      {"volume gone", StdPath("vol2/cd"), true, StdPath("vol2")},
  };
  const std::string programFolder = platform::ProgramFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // messages_ gathers over the whole test, so it is emptied for the count of one to hold for
    // each case.
    messages_.clear();
    if (c.removeVolume) {
      ASSERT_TRUE(QDir(Path("vol2")).removeRecursively());
    }
    StartDir = c.startDir;
    TForm1& form = Open();

    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find(c.named), std::string::npos) << messages_[0];
    EXPECT_EQ(form.DirectoryListBox1->Directory().toStdString(), programFolder);
    // StartDir takes the folder really shown, so the one that could not be entered is not kept.
    EXPECT_EQ(StartDir, programFolder);
    EXPECT_FALSE(form.StartButton->isEnabled());
    EXPECT_FALSE(form.VolumeBar->isEnabled());
    EXPECT_EQ(form.VolumeBar->value(), 2000);
    // The failure does not cut activation short: tracking is on, as after a normal start.
    EXPECT_EQ(form.DirTracking, LongTrue);

    // Called directly to stand for the window being activated again; the count must stay at one.
    form.FormActivate(&form);  // later activations report nothing more
    EXPECT_EQ(messages_.size(), 1u);
    form_.reset();
  }
}

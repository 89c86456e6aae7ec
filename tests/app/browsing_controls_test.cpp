// The folder list and the drive box on their own: entering, refusing,
// refreshing, and the paths they give.
#include <QSignalSpy>

#include "WindowFixture.h"
#include "app/FolderScan.h"
#include "platform/Exception.h"

// Joins a folder list and a file list over the temporary tree without creating the main window, so
// the tests see the controls' own behaviour.
class BrowsingControlsTest : public WindowTest {
 protected:
  void SetUp() override {
    // Must come first: TestVolumes builds the path of "vol2" from root_, which the base sets.
    WindowTest::SetUp();
    files_ = std::make_unique<TFileListBox>();
    folders_ = std::make_unique<TDirectoryListBox>(TestVolumes());
    folders_->SetFileList(files_.get());
  }
  void TearDown() override {
    // The folder list was handed a plain pointer to the file list, so it goes first.
    folders_.reset();
    files_.reset();
    WindowTest::TearDown();
  }

  std::unique_ptr<TFileListBox> files_;
  std::unique_ptr<TDirectoryListBox> folders_;
};

TEST_F(BrowsingControlsTest, EnteringRaisesOneChangeOnlyWhenTheFolderChanges) {
  MakeFolder("a/b");
  QSignalSpy changes(folders_.get(), &TDirectoryListBox::Changed);
  // The file list already shows the folder when the change is raised.
  QString shownByFileList;
  // The slot runs while the signal is raised and so records the order; a look at files_ after
  // SetDirectory could not tell it.
  QObject::connect(folders_.get(), &TDirectoryListBox::Changed,
                   [&] { shownByFileList = files_->Directory(); });

  folders_->SetDirectory(Path("a/b/"));  // a trailing separator is not kept
  EXPECT_EQ(folders_->Directory(), Path("a/b"));
  EXPECT_EQ(shownByFileList, Path("a/b"));
  EXPECT_EQ(changes.count(), 1);
  // Cleans to the folder already shown, so the count stays at 1, whereas Refresh raises the signal
  // even for an unchanged folder.
  folders_->SetDirectory(Path("a/./b"));
  EXPECT_EQ(changes.count(), 1);
  folders_->Refresh();
  EXPECT_EQ(changes.count(), 2);
}

TEST_F(BrowsingControlsTest, AFolderThatCannotBeEnteredRaisesAndChangesNothing) {
  MakeFolder("a");
  MakeFile("a/file.wav");
  folders_->SetDirectory(Path("a"));
  QSignalSpy changes(folders_.get(), &TDirectoryListBox::Changed);
  // A missing folder, a plain file, a relative path and an empty one are all refused with the same
  // exception.
  for (const QString& bad : {Path("missing"), Path("a/file.wav"), QString("relative"), QString()}) {
    SCOPED_TRACE(bad.toStdString());
    EXPECT_THROW(folders_->SetDirectory(bad), EInOutError);
  }
  EXPECT_THROW(folders_->SetDrive(Path("not-a-drive")), EInOutError);
  EXPECT_EQ(folders_->Directory(), Path("a"));
  EXPECT_EQ(files_->Directory(), Path("a"));
  EXPECT_EQ(changes.count(), 0);
}

TEST_F(BrowsingControlsTest, RefreshOfAVanishedFolderShowsItsNearestAncestor) {
  MakeFolder("a/b/c");
  folders_->SetDirectory(Path("a/b/c"));
  // Takes both b and c away, so the search upwards from a/b/c has to pass a/b before it finds a.
  ASSERT_TRUE(QDir(Path("a/b")).removeRecursively());
  QSignalSpy changes(folders_.get(), &TDirectoryListBox::Changed);
  folders_->Refresh();
  EXPECT_EQ(folders_->Directory(), Path("a"));
  EXPECT_EQ(changes.count(), 1);
}

TEST_F(BrowsingControlsTest, DriveBoxFollowsTheFolderListAndRevertsOnFailure) {
  MakeFolder("vol2/x");
  TDriveComboBox drives(TestVolumes());
  drives.SetDirList(folders_.get());
  folders_->SetDirectory(Path("vol2/x"));
  EXPECT_EQ(drives.Drive(), Path("vol2"));
  EXPECT_EQ(folders_->Drive(), Path("vol2"));

  // The folder list still stands in vol2/x when it vanishes; changing to another drive has to work
  // from there.
  ASSERT_TRUE(QDir(Path("vol2")).removeRecursively());
  drives.SetDrive("/");
  EXPECT_EQ(folders_->Directory(), "/");
  EXPECT_THROW(drives.SetDrive(Path("vol2")), EInOutError);  // gone: not ready
  // The box must show the old drive again after the throw, in step with the folder list.
  EXPECT_EQ(drives.Drive(), "/");
  EXPECT_THROW(drives.SetDrive(Path("unknown")), EInOutError);
}

TEST(FolderPaths, JoinCleanAndParent) {
  EXPECT_EQ(sonelka::JoinPath("/music", "a.wav"), "/music/a.wav");
  // The root already ends in a separator, so no second one is added.
  EXPECT_EQ(sonelka::JoinPath("/", "a.wav"), "/a.wav");
  EXPECT_EQ(sonelka::CleanFolderPath("/a//b/../c/"), "/a/c");
  EXPECT_EQ(sonelka::CleanFolderPath("//"), "/");
  // A relative path has no clean form and gives an empty string.
  EXPECT_EQ(sonelka::CleanFolderPath("a/b"), "");
  EXPECT_EQ(sonelka::ParentFolder("/a/b"), "/a");
  EXPECT_EQ(sonelka::ParentFolder("/a"), "/");
  // The root is its own parent, so a loop walking upwards has to stop there itself.
  EXPECT_EQ(sonelka::ParentFolder("/"), "/");
}

TEST(Volumes, TheDriveOfAPathIsTheLongestRootThatHoldsIt) {
  // The roots are given out of order on purpose: "/" comes second here but first in List().
  const sonelka::Volumes volumes({{"/media/cd", "cd"}, {"/", "/"}, {"/media", "media"}});
  EXPECT_EQ(volumes.List().first().Root, "/");
  // All three roots hold this path, and the longest wins.
  EXPECT_EQ(volumes.DriveOf("/media/cd/track"), "/media/cd");
  EXPECT_EQ(volumes.DriveOf("/media/cd"), "/media/cd");
  EXPECT_EQ(volumes.DriveOf("/media/cdrom"), "/media");  // a prefix of the name is not a parent
  EXPECT_EQ(volumes.DriveOf("/home"), "/");
  EXPECT_EQ(volumes.DriveOf("home"), "");
  // These are the drives of the machine running the test, so only the root can be expected.
  EXPECT_EQ(sonelka::Volumes::Mounted().List().first().Root, "/");
}

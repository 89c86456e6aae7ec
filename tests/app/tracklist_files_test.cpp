// Keeping the playlist: saved as M3U and opened again, lists from other
// folders with entries that cannot be added, files given to the program,
// a list dropped on the playlist, and the pause between tracks kept in the
// INI beside the remembered folder.
#include <QTemporaryFile>

#include "app/PlaylistCommands.h"
#include "cd_fixture.h"
#include "platform/IniFile.h"

namespace cd {
namespace {

// Titles are made under the music folder, the window is opened with Open, and the playlist is
// driven through form.Commands(). Adding finishes in the event loop after AddPaths has returned,
// so a test waits with WaitForAdds before it looks at Entries or messages_.
class TrackListTest : public CdWindowTest {
 protected:
  // Serves the event loop until every file request is added and read.
  bool WaitForAdds() {
    sonelka::PlaylistCommands& commands = form_->Commands();
    // The order counts: once Pending is zero the list is complete, and only then is waiting for
    // its titles to be read meaningful. If the adds take longer than 30 seconds the result is
    // false and the reads are not waited for.
    return QTest::qWaitFor([&] { return commands.Pending() == 0; }, 30000) && WaitForReads();
  }
  std::string ReadText(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
  }
  // Replaces what the file held. A failed ASSERT_TRUE leaves only this helper: the test is marked
  // as failed but runs on.
  void WriteBytes(const QString& path, const QByteArray& bytes) const {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
};

TEST_F(TrackListTest, ASavedListOpensAsTheSameListAfterDelAll) {
  // Lengths are in CD sectors, 75 to a second: 2 * 75 is the two seconds expected below as
  // #EXTINF:2, and 75 the one of #EXTINF:1.
  WriteCdTitle("a.wav", 2 * 75);
  WriteCdTitle("b c \"d\".wav", 75);
  MakeFolder("elsewhere");
  TForm1& form = Open();
  // The title entered twice must come back twice, and the name with blanks and quotes must stand
  // in the list unescaped.
  for (const char* name : {"a.wav", "b c \"d\".wav", "a.wav"}) Add(name);
  ASSERT_TRUE(WaitForReads());
  const QStringList before = Entries();

  ASSERT_TRUE(form.Commands().SaveList(Path("list.m3u8")));
  // Below the list's folder: relative, with the lengths as EXTINF.
  EXPECT_EQ(ReadText(Path("list.m3u8")),
            "#EXTM3U\n#EXTINF:2,a\nmusic/a.wav\n#EXTINF:1,b c \"d\"\nmusic/b c \"d\".wav\n"
            "#EXTINF:2,a\nmusic/a.wav\n");
  // Elsewhere: absolute paths.
  ASSERT_TRUE(form.Commands().SaveList(Path("elsewhere/list.m3u8")));
  // The line breaks on both sides make the path match as a whole line, so a relative entry would
  // not do.
  EXPECT_NE(ReadText(Path("elsewhere/list.m3u8")).find("\n" + Music("a.wav").toStdString() + "\n"),
            std::string::npos);

  // With the playlist emptied first, Entries() can equal `before` only through what the saved list
  // brings back.
  form.DelAllButton->click();
  form.Commands().AddPaths({Path("elsewhere/list.m3u8")});
  ASSERT_TRUE(WaitForAdds());
  EXPECT_EQ(Entries(), before);
  // Added as ">>" adds: the buttons say so.
  EXPECT_TRUE(form.StartButton->isEnabled());
  EXPECT_TRUE(form.DelAllButton->isEnabled());
  EXPECT_TRUE(form.WeiterButton->isEnabled());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(TrackListTest, WhatCannotBeAddedIsNamedInOneMessageAndTheRestIsAddedInOrder) {
  WriteCdTitle("a.wav", 75);
  WriteCdTitle("b.wav", 75);
  MakeFolder("lists/deep");
  MakeFolder("music/folder.wav");
  QByteArray list = "#EXTM3U\r\n../../music/b.wav\r\n";
  list += "http://example.org/stream.wav\r\n";
  list += "gone.wav\r\n";
  // The length 7 is given because a plain C string would end at the NUL, leaving just "bin".
  list += QByteArray("bin\0ary", 7) + "\r\n";
  list += QByteArray(100 * 1024, 'x') + "\r\n";
  list += "#EXTINF:1,\"quoted\"\r\n" + Music("a.wav").toUtf8() + "\r\n";
  // A folder with a title's name passes as an entry and fails only when it is read as a title.
  list += Music("folder.wav").toUtf8() + "\r\n";
  list += "file://" + Music("b.wav").toUtf8() + "\r\n";
  WriteBytes(Path("lists/deep/list.m3u"), list);
  TForm1& form = Open();
  Add("a.wav");

  form.Commands().AddPaths({Path("lists/deep/list.m3u"), Music("gone-too.wav")});
  ASSERT_TRUE(WaitForAdds());
  EXPECT_EQ(Entries(),
            (QStringList{Music("a.wav"), Music("b.wav"), Music("a.wav"), Music("b.wav")}));
  ASSERT_EQ(messages_.size(), 1u);
  const std::string& message = messages_.front();
  for (const char* told : {"3 Einträge der Abspielliste wurden übersprungen", "Zeile 3", "Zeile 5",
                           "Zeile 6", "3 Titel können nicht gelesen werden", "lists/deep/gone.wav",
                           "gone-too.wav", "folder.wav"}) {
    EXPECT_NE(message.find(told), std::string::npos) << told << " in\n" << message;
  }
}

TEST_F(TrackListTest, AListThatCannotBeWrittenSaysSoAndLosesNothing) {
  WriteCdTitle("a.wav", 75);
  TForm1& form = Open();
  Add("a.wav");
  WriteBytes(Path("kept.m3u8"), "#EXTM3U\nold\n");
  MakeFolder("kept.m3u8.dir");
  // The folder "missing" was not made, so no file can be created in it.
  EXPECT_FALSE(form.Commands().SaveList(Path("missing/list.m3u8")));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(
      messages_.front().rfind(
          "Abspielliste " + StdPath("missing/list.m3u8") + " kann nicht geschrieben werden", 0),
      0u)
      << messages_.front();
  EXPECT_EQ(Entries(), QStringList{Music("a.wav")});
}

TEST_F(TrackListTest, FilesGivenToTheProgramAndAListDroppedOnThePlaylistAreAddedInOrder) {
  WriteCdTitle("a.wav", 75);
  WriteCdTitle("b.wav", 75);
  WriteBytes(Music("list.M3U8"), "b.wav\na.wav\n");
  TForm1& form = Open();
  const QString cwd = QDir::currentPath();
  // The current folder is changed for the AddPaths call alone and put back before the wait, so
  // relative names must be resolved during the call. The result is a, then the list's b and a,
  // then b.
  QDir::setCurrent(Path("music"));
  form.Commands().AddPaths({"a.wav", "list.M3U8", "b.wav"});
  QDir::setCurrent(cwd);
  ASSERT_TRUE(WaitForAdds());
  EXPECT_EQ(Entries(),
            (QStringList{Music("a.wav"), Music("b.wav"), Music("a.wav"), Music("b.wav")}));

  form.DelAllButton->click();
  ASSERT_TRUE(Drop({QUrl::fromLocalFile(Music("b.wav")), QUrl::fromLocalFile(Music("list.M3U8"))}));
  ASSERT_TRUE(WaitForAdds());
  EXPECT_EQ(Entries(), (QStringList{Music("b.wav"), Music("b.wav"), Music("a.wav")}));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(TrackListTest, ThePauseBetweenTracksCountsInTheTotalAndIsKeptInItsOwnSection) {
  const QString ini = Path("QEL_PLAY.INI");
  WriteBytes(ini, "[LastFile]\r\nPfad=/somewhere\r\n");
  // IniManager is shared beyond this test, so its file name is kept here and put back at the end.
  const std::string formerIni = IniManager.FileName;
  IniManager.FileName = ini.toStdString();
  WriteCdTitle("a.wav", 60 * 75);
  TForm1& form = Open();
  Add("a.wav");
  Add("a.wav");
  ASSERT_TRUE(WaitForReads());
  // Lead-in, a minute, the pause, a minute.
  EXPECT_EQ(TotalText(), "2:04 / 74:00");
  EXPECT_NE(form.CdTotalLabel->toolTip().indexOf("Pause zwischen Titeln: 2 Sekunden"), -1);

  // Without the pause, 2 + 60 + 2 + 60 seconds, or 2:04, become 2 + 60 + 60, or 2:02; the lead-in
  // stays.
  form.Commands().SetPause(disc::Pause::None);
  EXPECT_EQ(TotalText(), "2:02 / 74:00");
  EXPECT_NE(form.CdTotalLabel->toolTip().indexOf("Pause zwischen Titeln: keine"), -1);
  // Read while the window is still open: the pause is written when it is set, not when the window
  // closes, and the section that was there before keeps its folder.
  EXPECT_EQ(platform::GetPrivateProfileString("Abspielliste", "Pause", "", ini.toStdString()), "0");
  EXPECT_EQ(platform::GetPrivateProfileString("LastFile", "Pfad", "", ini.toStdString()),
            "/somewhere");
  // A new window takes the pause kept.
  form_.reset();
  TForm1& again = Open();
  EXPECT_EQ(again.Playlist().Pause(), disc::Pause::None);
  IniManager.FileName = formerIni;
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace cd

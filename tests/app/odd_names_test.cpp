// File names that are not UTF-8, as old FAT disks and archives bring them
// (Latin-1 "caf\xE9.wav"; Linux names are bytes): listed, added, played,
// previewed, measured, kept in a list, dropped, given relative to a folder
// of such a name, exported and handed to a burner, each time as the bytes
// the file system gave.
#include <sys/stat.h>
#include <unistd.h>

#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <filesystem>
#include <fstream>

#include "PlayerFixture.h"
#include "app/BurnDialog.h"
#include "app/ExportDialog.h"
#include "app/PathText.h"
#include "app/PlaylistLevels.h"
#include "disc_export_fixture.h"

namespace {

using sonelka::PathBytes;
using sonelka::PathText;

const std::string kLatin1 = "caf\xE9.wav";
const std::string kLatin1Folder = "alt\xFC";

// QTemporaryDir cannot remove what its names do not reach: such names go first.
void RemoveAll(const QString& root) { std::filesystem::remove_all(PathBytes(root)); }

}  // namespace

namespace cd {
namespace {

class OddNameTest : public DiscExportTest {
 protected:
  void TearDown() override {
    DiscExportTest::TearDown();
    RemoveAll(root_);
  }
  // The path of a name below the temporary folder, as bytes.
  std::string Bytes(const std::string& relative) const { return PathBytes(Path("")) + relative; }
  // A sparse CD-audio title of `sectors` at a path given as bytes.
  void WriteCdBytes(const std::string& relative, std::int64_t sectors) const {
    const auto data = static_cast<std::uint32_t>(sectors * disc::kSectorBytes);
    std::ofstream(Bytes(relative), std::ios::binary) << WavHeader(kCdAudio, data, data + 44);
    ASSERT_EQ(::truncate(Bytes(relative).c_str(), data + 44), 0) << relative;
  }
  std::string ReadBytes(const std::string& relative) const {
    std::ifstream in(Bytes(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool WaitForAdds() {
    sonelka::PlaylistCommands& commands = form_->Commands();
    return QTest::qWaitFor([&] { return commands.Pending() == 0; }, 30000) && WaitForReads();
  }
};

TEST_F(OddNameTest, ALatin1NameIsListedAddedAndKeptInAListAsItsBytes) {
  WriteCdBytes("music/" + kLatin1, 5 * 75);
  ASSERT_EQ(::mkdir(Bytes(kLatin1Folder).c_str(), 0755), 0);
  WriteCdBytes(kLatin1Folder + "/b.wav", 5 * 75);
  TForm1& form = Open();
  // Picked in the file list and added with ">>", as a user does.
  Add(PathText(kLatin1));
  ASSERT_TRUE(WaitForReads());
  const QString entry = PathText(Bytes("music/" + kLatin1));
  EXPECT_EQ(Entries(), QStringList{entry});
  EXPECT_FALSE(EntryMarked(0));  // read as CD audio, not drawn red as unreadable
  EXPECT_EQ(TotalText().left(5), "0:07 ");

  ASSERT_TRUE(form.Commands().SaveList(Path("list.m3u8")));
  EXPECT_EQ(ReadBytes("list.m3u8"), "#EXTM3U\n#EXTINF:5,caf\xE9\nmusic/caf\xE9.wav\n");
  form.DelAllButton->click();
  form.Commands().AddPaths({Path("list.m3u8")});
  ASSERT_TRUE(WaitForAdds());
  EXPECT_EQ(Entries(), QStringList{entry});

  // A file named relative to the current folder, as on the command line,
  // where that folder's own name is not UTF-8.
  const QString cwd = QDir::currentPath();
  ASSERT_EQ(::chdir(Bytes(kLatin1Folder).c_str()), 0);
  form.Commands().AddPaths({"b.wav"});
  QDir::setCurrent(cwd);
  ASSERT_TRUE(WaitForAdds());
  // Dropped from a file manager, which sends the bytes percent-encoded.
  const QByteArray url =
      "file://" + QByteArray::fromStdString(Bytes("music/" + kLatin1)).toPercentEncoding("/");
  ASSERT_TRUE(Drop({QUrl::fromEncoded(url)}));
  ASSERT_TRUE(WaitForReads());
  EXPECT_EQ(Entries(), (QStringList{entry, PathText(Bytes(kLatin1Folder + "/b.wav")), entry}));
  EXPECT_FALSE(EntryMarked(1));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(OddNameTest, ALatin1NameIsExportedUnderASafeNameAndHandedToABurner) {
  WriteCdBytes("music/" + kLatin1, 5 * 75);
  Open();
  Add(PathText(kLatin1));
  ASSERT_TRUE(WaitForReads());
  MakeFolder("out");
  Disc().ExportTo(Path("out"));
  QPointer<sonelka::ExportDialog> exporting = Dialog<sonelka::ExportDialog>();
  ASSERT_FALSE(exporting.isNull());
  ASSERT_TRUE(QTest::qWaitFor([&] { return exporting->Proposed(); }, 30000));
  exporting->ExportButton->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return exporting.isNull() && !messages_.empty(); }, 30000));
  EXPECT_EQ(messages_.front().rfind("Die CD ist exportiert nach", 0), 0u) << messages_.front();
  EXPECT_TRUE(QFile::exists(Path("out/cd/01 caf_.wav")));
  // cdrdao reads the whole disc as the sheet names it, where it is installed.
  if (!QStandardPaths::findExecutable("cdrdao").isEmpty()) {
    QProcess cdrdao;
    cdrdao.setWorkingDirectory(Path("out"));
    cdrdao.setProcessChannelMode(QProcess::MergedChannels);
    cdrdao.start("cdrdao", {"read-test", "disc.toc"});
    ASSERT_TRUE(cdrdao.waitForFinished(60000));
    EXPECT_EQ(cdrdao.exitCode(), 0) << cdrdao.readAll().toStdString();
  }
  messages_.clear();

  // Without cdrdao: the burner gets the copy under its safe name.
  WriteProgram("k3b", "#!/bin/bash\nprintf '%s\\n' \"$@\" END > '" + Path("k3b.args") + "'\n");
  UseBin(true);
  Disc().Burn();
  sonelka::BurnDialog* burning = Dialog<sonelka::BurnDialog>();
  ASSERT_NE(burning, nullptr);
  ASSERT_TRUE(burning->HandOverButton->isEnabled());
  burning->HandOverButton->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ReadAll(Path("k3b.args")).endsWith("END\n"); }, 30000));
  const QString folder = burning->RunFolder();
  EXPECT_EQ(ReadAll(Path("k3b.args")), "--audiocd\n" + folder + "/cd/01 caf_.wav\nEND\n");
  EXPECT_TRUE(QFile::exists(folder + "/cd/01 caf_.wav"));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  QDir(folder).removeRecursively();
}

}  // namespace
}  // namespace cd

namespace player {
namespace {

class OddNamePlayTest : public PlayerTest {
 protected:
  void TearDown() override {
    PlayerTest::TearDown();
    RemoveAll(root_);
  }
  // music/<bytes>: `seconds` of title `id`'s own samples.
  Piece WriteTitleBytes(const std::string& name, int id, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    std::ofstream(PathBytes(Path("music/")) + name, std::ios::binary)
        << WavOf(TitleSamples(id, frames));
    return {id, 0, frames, 0};
  }
  void AddShown(const QString& name) {
    TFileListBox* files = form_->FileListBox1;
    const auto found = files->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << PathBytes(name);
    files->setCurrentItem(found.front());
    form_->AddButton->click();
  }
  QString LevelsOf(int row) const {
    return form_->ListBox1->item(row)->data(sonelka::PlaylistLevels::TextRole).toString();
  }
};

// The same samples under a UTF-8 name and a Latin-1 one: both play, both
// are measured alike, and the transition into the Latin-1 one is heard.
TEST_F(OddNamePlayTest, ALatin1TitlePlaysIsMeasuredAndItsTransitionIsHeard) {
  MakeTitle("a.wav", 1.0);
  // Title ids up to 6 can be told apart.
  const Piece same = WriteTitleBytes(kLatin1, 2, 3.0);
  WriteTitleBytes("b.wav", 2, 3.0);
  TForm1& form = OpenPlayer();
  for (const char* name : {"a.wav", "b.wav"}) Add(name);
  AddShown(PathText(kLatin1));

  Press(form.StartButton);
  Play(12);
  std::vector<Piece> heard = Heard();
  ASSERT_GE(heard.size(), 4u);
  heard.resize(4);
  EXPECT_EQ(heard, (std::vector<Piece>{Whole("a.wav"), same, same, Whole("a.wav")}));
  Press(form.StopButton);
  Heard();

  form.PreviewTransition(2);
  ASSERT_TRUE(Playing());
  Play(10);
  EXPECT_EQ(Heard(), (std::vector<Piece>{same, same}));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !LevelsOf(1).isEmpty() && !LevelsOf(2).isEmpty(); }, 60000));
  EXPECT_EQ(LevelsOf(2), LevelsOf(1));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace
}  // namespace player

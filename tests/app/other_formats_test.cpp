// FLAC, MP3 and other sound files in the window: the file list shows them
// only when asked (kept in the INI), drops take them always, and each is
// counted and described as it decodes, a damaged one marked with why.
#include <QAction>
#include <QDir>

#include "TitleSamples.h"
#include "app/AudioFiles.h"
#include "app/PlaylistLevels.h"
#include "cd_fixture.h"
#include "disc/Export.h"
#include "platform/IniFile.h"
#include "testsupport/Encoded.h"

namespace cd {
namespace {

// Each test gets its own INI path, so the choice one test stores cannot decide what the next one's
// window lists.
class OtherFormatsTest : public CdWindowTest {
 protected:
  void SetUp() override {
    CdWindowTest::SetUp();
    // The INI path is global to the process: it is kept here and put back in TearDown, or later
    // tests would go on using this test's file.
    formerIni_ = IniManager.FileName;
    IniManager.FileName = StdPath("QEL_PLAY.INI");
  }
  void TearDown() override {
    // The base goes first, so whatever it does while tearing down still meets the test's INI and
    // not the former one.
    CdWindowTest::TearDown();
    IniManager.FileName = formerIni_;
  }
  // music/<name> encoded by ffmpeg from 5 s of title 1's samples.
  void Encoded(const QString& name, const std::vector<std::string>& options = {}) {
    const QString source = Path("source.wav");
    // The first call in a test writes the source, 5 * 44,100 = 220,500 frames, and later calls
    // reuse it. It lies outside music/, so it never turns up among the listed files.
    if (!QFile::exists(source)) {
      QFile file(source);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      const std::string bytes = player::WavOf(player::TitleSamples(1, 5 * player::kRate));
      file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    // A failed ASSERT leaves only this helper; the calling test runs on and fails again where it
    // needs the file.
    ASSERT_TRUE(testsupport::Encode(source.toStdString(), Music(name).toStdString(), options))
        << name.toStdString();
  }
  // Found by its visible text, so a reworded menu entry gives null here.
  QAction* AllAudio() const {
    for (QAction* action : form_->FileListBox1->findChildren<QAction*>())
      if (action->text() == "Alle Audiodateien zeigen") return action;
    return nullptr;
  }
  QStringList Listed() const {
    QStringList names;
    for (int row = 0; row < form_->FileListBox1->count(); ++row)
      names << form_->FileListBox1->item(row)->text();
    return names;
  }
  std::string Stored() const {
    return platform::GetPrivateProfileString("Dateiliste", "AlleAudiodateien", "<none>",
                                             IniManager.FileName);
  }
  bool WaitForAdds() {
    sonelka::PlaylistCommands& commands = form_->Commands();
    // The order matters: only when no add is pending are all entries there whose reads can be
    // waited for. Either wait running out gives false.
    return QTest::qWaitFor([&] { return commands.Pending() == 0; }, 30000) && WaitForReads();
  }

  std::string formerIni_;
};

TEST_F(OtherFormatsTest, TheFileListShowsOtherSoundFilesOnlyWhenAskedAndKeepsTheChoice) {
  WriteCdTitle("a.wav", 75);
  // The endings in mixed case must match too, while d.txt has to stay out even with the choice on.
  for (const QString name : {"b.flac", "C.MP3", "d.txt", "e.Opus", "f.aiff", "g.ogg"})
    MakeFile("music/" + name);
  TForm1& form = Open();
  ASSERT_NE(AllAudio(), nullptr);
  EXPECT_FALSE(AllAudio()->isChecked());
  EXPECT_EQ(Listed(), QStringList{"a.wav"});

  AllAudio()->trigger();
  EXPECT_EQ(Listed(), (QStringList{"a.wav", "b.flac", "C.MP3", "e.Opus", "f.aiff", "g.ogg"}));
  // The mask stays as it was: the other formats are shown in addition to it, not by widening it.
  EXPECT_EQ(form.FileListBox1->Mask(), "*.wav");
  EXPECT_EQ(Stored(), "1");

  // A new window lists them at once, and going back hides them again.
  form_.reset();
  // The old window is gone, so the new one can know the choice only from the INI.
  Open();
  EXPECT_TRUE(AllAudio()->isChecked());
  EXPECT_EQ(Listed().size(), 6);
  AllAudio()->trigger();
  EXPECT_EQ(Listed(), QStringList{"a.wav"});
  EXPECT_EQ(Stored(), "0");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(OtherFormatsTest, DroppedTitlesAreCountedAsTheyDecodeAndADamagedOneIsMarked) {
  Encoded("a.flac");
  // Without the Xing header the MP3 carries no encoder delay or padding, which brings up the
  // gapless remark; c.mp3 keeps the header and must not show it.
  Encoded("b.mp3", {"-c:a", "libmp3lame", "-write_xing", "0"});
  Encoded("c.mp3", {"-c:a", "libmp3lame"});
  Encoded("d.flac");
  testsupport::CutFile(Music("d.flac").toStdString(), 0.5);
  MakeFile("music/e.txt");
  Open();
  QList<QUrl> urls;
  for (const QString name : {"a.flac", "b.mp3", "c.mp3", "d.flac", "e.txt"})
    urls << QUrl::fromLocalFile(Music(name));
  ASSERT_TRUE(Drop(urls));
  ASSERT_TRUE(WaitForAdds());
  ASSERT_EQ(Entries(),
            (QStringList{Music("a.flac"), Music("b.mp3"), Music("c.mp3"), Music("d.flac")}));

  EXPECT_THAT(FullToolTipOf(0).toStdString(), testing::HasSubstr("0:05, FLAC, 44.100 Hz, 16 Bit"));
  EXPECT_THAT(FullToolTipOf(1).toStdString(), testing::HasSubstr(disc::kNoGaplessText));
  EXPECT_THAT(FullToolTipOf(2).toStdString(), testing::HasSubstr("MP3, 44.100 Hz"));
  EXPECT_THAT(FullToolTipOf(2).toStdString(), testing::Not(testing::HasSubstr("Lückenlos")));
  // The text stops at "0:0" so that any decoded length below ten seconds fits.
  EXPECT_THAT(ToolTipOf(3).toStdString(), testing::HasSubstr("Beschädigte FLAC-Datei: nur 0:0"));
  EXPECT_TRUE(EntryMarked(3));
  // Their levels are those of the conversion, as the player plays it.
  const auto levelsOf = [this](int row) {
    return form_->ListBox1->item(row)->data(sonelka::PlaylistLevels::TextRole).toString();
  };
  // The level text stays empty until a title has been measured; only the two rows checked below
  // are waited for.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return !levelsOf(0).isEmpty() && !levelsOf(3).isEmpty(); }, 60000));
  EXPECT_THAT(levelsOf(0).toStdString(), testing::HasSubstr(" LUFS, Spitze "));
  EXPECT_THAT(levelsOf(3).toStdString(), testing::HasSubstr("Beschädigte FLAC-Datei"));

  // A playlist file and the command line take them as well.
  WriteText("list.m3u8", "c.mp3\na.flac\n");
  form_->DelAllButton->click();
  form_->Commands().AddPaths({Music("list.m3u8"), Music("b.mp3")});
  ASSERT_TRUE(WaitForAdds());
  // The list's relative names resolve against its own folder and keep their order, c before a,
  // with the directly named b.mp3 after them.
  EXPECT_EQ(Entries(), (QStringList{Music("c.mp3"), Music("a.flac"), Music("b.mp3")}));
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace cd

// Sheets in the window: a CUE or TOC file dropped, given to the program or
// chosen with Ctrl+O opens as a disc in place of the list, each track a
// range of its file with its gap, and what the disc leaves out is named in
// one message; a bad sheet is refused naming its line, the list as it was.
#include "app/ProjectCommands.h"
#include "disc_export_fixture.h"

namespace cd {
namespace {

class SheetWindowTest : public DiscExportTest {
 protected:
  bool WaitForAdds() {
    sonelka::PlaylistCommands& commands = form_->Commands();
    return QTest::qWaitFor([&] { return commands.Pending() == 0; }, 30000) && WaitForReads();
  }
};

TEST_F(SheetWindowTest, ADroppedImageSheetOpensAsTheDiscAndNamesWhatIsLeftOut) {
  WriteCdTitle("Platte.wav", 60 * 75);
  WriteCdTitle("danach.wav", 5 * 75);
  WriteText("Platte.cue",
            "TITLE \"Platte\"\nFILE \"Platte.wav\" WAVE\n  TRACK 01 AUDIO\n    FLAGS DCP\n"
            "    TITLE \"Eins\"\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Zwei\"\n"
            "    INDEX 00 00:20:00\n    INDEX 01 00:22:00\n");
  Open();
  Add("danach.wav");
  ASSERT_TRUE(WaitForReads());
  ASSERT_TRUE(
      Drop({QUrl::fromLocalFile(Music("Platte.cue")), QUrl::fromLocalFile(Music("danach.wav"))}));
  ASSERT_TRUE(WaitForAdds());
  // In place of the list, the other file after it.
  EXPECT_EQ(Entries().size(), 3);
  const disc::DiscChoices disc = form_->Playlist().Disc().Choices();
  ASSERT_EQ(disc.Titles.size(), 3u);
  const std::string image = StdPath("music/Platte.wav");
  EXPECT_EQ(disc.Titles[0].Source, (disc::TitleSource{image, 0, 20 * 75 * 588}));
  EXPECT_EQ(disc.Titles[1].Source, (disc::TitleSource{image, 20 * 75 * 588, 40 * 75 * 588}));
  EXPECT_EQ(disc.Titles[1].PregapFrames, 2 * 75 * 588);
  EXPECT_EQ(disc.Titles[1].PauseSectors, 0);
  EXPECT_EQ(disc.Titles[1].Text.Title, "Zwei");
  EXPECT_EQ(disc.Text.Title, "Platte");
  EXPECT_EQ(disc.Titles[2].Source.Path, StdPath("music/danach.wav"));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_THAT(messages_[0], testing::HasSubstr("Zeile 4: FLAGS DCP (Kopiererlaubnis)"));
}

TEST_F(SheetWindowTest, ABadSheetIsRefusedNamingItsLineAndTheListStays) {
  WriteCdTitle("a.wav", 10 * 75);
  WriteText("schlecht.toc", "TRACK AUDIO\nFILE \"a.wav\" 0\nINDEX 00:20:00\n");
  Open();
  Add("a.wav");
  ASSERT_TRUE(WaitForReads());
  const QStringList before = Entries();
  form_->Commands().AddPaths({Music("schlecht.toc")});
  ASSERT_TRUE(WaitForAdds());
  EXPECT_EQ(Entries(), before);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "TOC-Datei " + StdPath("music/schlecht.toc") +
                              ", Zeile 3: INDEX liegt hinter dem Ende des Tracks");
}

}  // namespace
}  // namespace cd

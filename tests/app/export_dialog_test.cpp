// "Für das Brennen exportieren…": masters the player refuses are counted by
// their converted length and say that the export converts them; the dialog
// proposes CD-TEXT the user edits, exports on a thread of its own and says
// what it wrote or why it could not.
#include <QCheckBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "app/CdTextTable.h"
#include "app/ExportDialog.h"
#include "disc_export_fixture.h"

namespace cd {
namespace {

using sonelka::ExportDialog;

class ExportDialogTest : public DiscExportTest {
 protected:
  // Opens the dialog for out/ and waits for its CD-TEXT proposal.
  ExportDialog* OpenDialog() {
    MakeFolder("out");
    Disc().ExportTo(Path("out"));
    ExportDialog* dialog = Dialog<ExportDialog>();
    if (dialog && !QTest::qWaitFor([&] { return dialog->Proposed(); }, 30000)) return nullptr;
    return dialog;
  }
  // Clicks "Exportieren" and waits for the dialog to go and say something.
  bool ExportAndWait(ExportDialog* dialog) {
    QPointer<ExportDialog> watched(dialog);
    dialog->ExportButton->click();
    return QTest::qWaitFor([&] { return watched.isNull() && !messages_.empty(); }, 30000);
  }
};

TEST_F(ExportDialogTest, AMasterThePlayerRefusesCountsByItsConvertedLength) {
  WriteCdTitle("a.wav", 5 * 75);
  WriteMaster("master.wav", 96000, 24, false, 4.5);
  WriteMaster("float.wav", 48000, 32, true, 6);
  TForm1& form = Open();
  for (const char* name : {"a.wav", "master.wav", "float.wav"}) Add(name);
  ASSERT_TRUE(WaitForReads());

  EXPECT_EQ(ToolTipOf(1), Music("master.wav") + "\nKeine gültige WAV-Datei");
  EXPECT_EQ(FullToolTipOf(1).section('\n', 2, 2),
            "0:05, 96.000 Hz, 24 Bit: wird beim Export für die CD umgewandelt");
  EXPECT_NE(FullToolTipOf(2).indexOf("32 Bit"), -1);
  EXPECT_TRUE(EntryMarked(1));  // the player still cannot play it
  const disc::DiscLayout& layout = form.Playlist().Layout();
  ASSERT_EQ(layout.Tracks.size(), 3u);
  EXPECT_EQ(layout.Tracks[1].Frames, 4 * 44100 + 22050);
  EXPECT_EQ(layout.Tracks[2].Frames, 6 * 44100);
  // Lengths known: no "Ohne Länge" in the total's tooltip.
  EXPECT_EQ(form.Playlist().Total().Refused, 0);
  // A text file stays refused as before.
  WriteText("text.wav", "keine Wave-Datei");
  Add("text.wav");
  ASSERT_TRUE(WaitForReads());
  EXPECT_EQ(FullToolTipOf(3).section('\n', 1, 1), "Keine gültige WAV-Datei");
  EXPECT_EQ(form.Playlist().Total().Refused, 1);
}

TEST_F(ExportDialogTest, TheEditedCdTextIsWrittenWithTheSheetsAndCopies) {
  WriteCdTitle("03 Walzer.wav", 5 * 75);
  WriteTitle("dat.wav", {48000, 16, 2}, 5 * 48000 * 4);
  WriteMaster("master.wav", 96000, 24, false, 5);
  Open();
  for (const char* name : {"03 Walzer.wav", "dat.wav", "master.wav"}) Add(name);
  ASSERT_TRUE(WaitForReads());

  ExportDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->CdText->isChecked());
  sonelka::CdTextTable& table = *dialog->Table;
  ASSERT_EQ(table.rowCount(), 4);  // the disc, then the tracks
  EXPECT_EQ(table.item(1, 0)->text(), "Walzer");
  EXPECT_EQ(table.item(2, 0)->text(), "dat");
  table.item(0, 0)->setText("Ballabend");
  table.item(1, 0)->setText("Walzer Nr. 1");
  table.item(1, 1)->setText("Kapelle Ö");
  ASSERT_TRUE(ExportAndWait(dialog));

  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(QString::fromStdString(messages_[0]).section('\n', 0, 1),
            "Die CD ist exportiert nach " + Path("out") +
                ":\ndisc.toc, disc.cue und disc.m3u8, 2 CD-fertige Kopien im Unterordner „cd“.");
  const QString toc = ReadAll(Path("out/disc.toc"));
  EXPECT_NE(toc.indexOf("TITLE \"Ballabend\""), -1) << toc.toStdString();
  EXPECT_NE(toc.indexOf("TITLE \"Walzer Nr. 1\""), -1);
  EXPECT_EQ(toc.count("TRACK AUDIO"), 3);
  // The CUE sheet's CD-TEXT in Latin-1 as the TOC file's: the bytes a CUE burner writes.
  QFile cue(Path("out/disc.cue"));
  ASSERT_TRUE(cue.open(QIODevice::ReadOnly));
  EXPECT_NE(cue.readAll().indexOf("PERFORMER \"Kapelle \xD6\""), -1);
  EXPECT_EQ(QDir(Path("out/cd")).entryList(QDir::Files).size(), 2);
}

// The measuring and the gain are the export's (tested there); the dialog
// hands over the choice and the target, or the median when none is set.
TEST_F(ExportDialogTest, LoudnessMatchingAsksForTheTargetSetOrTheMedian) {
  WriteCdTitle("a.wav", 5 * 75);
  Open();
  Add("a.wav");
  ASSERT_TRUE(WaitForReads());
  struct Case {
    bool match;
    double target;  // the box's lowest value: the median
    const char* said;
  };
  const Case cases[] = {
      {false, -20.0, nullptr},
      {true, -20.0, "Lautheit angeglichen an -20,0 LUFS\n"},
      {true, -41.0, "Lautheit nicht angeglichen: kein Titel ist laut genug zum Messen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    messages_.clear();
    ExportDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->MatchLoudness->isChecked());
    EXPECT_FALSE(dialog->TargetLufs->isEnabled());
    dialog->MatchLoudness->setChecked(c.match);
    EXPECT_EQ(dialog->TargetLufs->isEnabled(), c.match);
    dialog->TargetLufs->setValue(c.target);
    ASSERT_TRUE(ExportAndWait(dialog));
    ASSERT_EQ(messages_.size(), 1u);
    const bool said = c.said && messages_[0].find(c.said) != std::string::npos;
    EXPECT_EQ(said, c.said != nullptr) << messages_[0];
    EXPECT_EQ(messages_[0].find("Lautheit") != std::string::npos, c.match) << messages_[0];
  }
}

TEST_F(ExportDialogTest, WithoutCdTextAndAfterAFailureAndOnCancel) {
  WriteCdTitle("a.wav", 5 * 75);
  WriteCdTitle("b.wav", 5 * 75);
  Open();
  Add("a.wav");
  Add("b.wav");
  ASSERT_TRUE(WaitForReads());

  // CD-TEXT off: sheets without it.
  ExportDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->CdText->setChecked(false);
  EXPECT_FALSE(dialog->Table->isEnabled());
  ASSERT_TRUE(ExportAndWait(dialog));
  EXPECT_EQ(ReadAll(Path("out/disc.toc")).indexOf("CD_TEXT"), -1);
  EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files).size(), 3);

  // A title gone since it was added: named, nothing new written.
  messages_.clear();
  ASSERT_TRUE(QFile::remove(Path("out/disc.toc")));
  ASSERT_TRUE(QFile::remove(Music("b.wav")));
  dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(ExportAndWait(dialog));
  EXPECT_NE(messages_[0].find(Music("b.wav").toStdString()), std::string::npos) << messages_[0];
  EXPECT_FALSE(QFile::exists(Path("out/disc.toc")));

  // Cancel before exporting: the dialog goes, nothing is said or written.
  messages_.clear();
  dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  QPointer<ExportDialog> watched(dialog);
  dialog->CancelButton->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 30000));
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(QFile::exists(Path("out/disc.toc")));
}

// The text the user writes is the disc's, not the dialog's: it is there
// again when the dialog opens anew, follows its title when the list is
// reordered, and is what the export writes.
TEST_F(ExportDialogTest, EditedCdTextOutlivesTheDialogAndFollowsItsTitle) {
  WriteCdTitle("a.wav", 5 * 75);
  WriteCdTitle("b.wav", 5 * 75);
  TForm1& form = Open();
  Add("a.wav");
  Add("b.wav");
  ASSERT_TRUE(WaitForReads());

  ExportDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  dialog->Table->item(0, 0)->setText("Ballabend");
  dialog->Table->item(2, 1)->setText("Kapelle");
  QPointer<ExportDialog> watched(dialog);
  dialog->CancelButton->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 30000));

  form.MoveEntry(1, 0);  // b.wav first now
  dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  const sonelka::CdTextTable& table = *dialog->Table;
  EXPECT_EQ(table.item(0, 0)->text(), "Ballabend");
  EXPECT_EQ(table.item(1, 0)->text(), "b");  // the tag's proposal where nothing was written
  EXPECT_EQ(table.item(1, 1)->text(), "Kapelle");
  EXPECT_NE(table.item(2, 1)->text(), "Kapelle");
  ASSERT_TRUE(ExportAndWait(dialog));
  // In the first track's block of the sheet, and nowhere else.
  const QString toc = ReadAll(Path("out/disc.toc"));
  EXPECT_NE(toc.indexOf("TITLE \"Ballabend\""), -1) << toc.toStdString();
  const auto performer = toc.indexOf("PERFORMER \"Kapelle\"");
  EXPECT_GT(performer, toc.indexOf("TRACK AUDIO")) << toc.toStdString();
  EXPECT_LT(performer, toc.lastIndexOf("TRACK AUDIO"));
  EXPECT_EQ(performer, toc.lastIndexOf("PERFORMER \"Kapelle\""));
}

TEST_F(ExportDialogTest, AnEmptyListIsSaidAndBothCommandsAreInTheMenu) {
  Open();
  Disc().ExportTo(Path("out"));
  Disc().Burn();
  EXPECT_EQ(messages_,
            (std::vector<std::string>(2, "Die Abspielliste ist leer: es gibt nichts zu brennen.")));
  QStringList entries;
  for (const QAction* action : form_->Commands().Menu()->actions()) {
    if (!action->isSeparator())
      entries << action->text() + ' ' + action->shortcut().toString(QKeySequence::PortableText);
  }
  EXPECT_TRUE(entries.contains("Für das Brennen exportieren… Ctrl+E"))
      << entries.join(", ").toStdString();
  EXPECT_TRUE(entries.contains("Brennen… Ctrl+B"));
}

}  // namespace
}  // namespace cd

// "CD bearbeiten…": the disc window over the playlist's disc, its table
// edited in place as a user edits it (the cell's editor typed into), every
// edit undone and redone by key, bad input refused in its message line
// with nothing changed, and what it writes taken by the export.
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QUndoStack>

#include "app/CdTextTable.h"
#include "app/DiscTable.h"
#include "app/DiscWindow.h"
#include "app/ExportDialog.h"
#include "disc_export_fixture.h"

namespace cd {
namespace {

using sonelka::DiscTable;
using sonelka::DiscWindow;

class DiscWindowTest : public DiscExportTest {
 protected:
  // Three titles of 10 s, opened in the disc window by its key.
  DiscWindow* OpenWithTitles() {
    for (const char* name : {"01 Walzer.wav", "02 Polka.wav", "03 Marsch.wav"}) {
      WriteCdTitle(name, 10 * 75);
      Add(name);
    }
    if (!WaitForReads()) return nullptr;
    QTest::keyClick(form_.get(), Qt::Key_D, Qt::ControlModifier);
    DiscWindow* window = Dialog<DiscWindow>();
    if (!window || !QTest::qWaitForWindowActive(window) ||
        !QTest::qWaitFor([&] { return window->Proposed(); }, 30000))
      return nullptr;
    return window;
  }
  static QString Cell(DiscWindow& window, int row, int column) {
    return window.Table().index(row, column).data().toString();
  }
  // Opens the cell's editor, as a double-click does, types text over what
  // it held and presses Enter.
  static bool Type(DiscWindow& window, int row, int column, const QString& text) {
    const QModelIndex index = window.Table().index(row, column);
    window.Tracks->setFocus();  // as the double-click gives it
    window.Tracks->setCurrentIndex(index);
    window.Tracks->edit(index);
    // The editor of an edit before may wait to be deleted.
    QLineEdit* editor = nullptr;
    for (QLineEdit* open : window.Tracks->findChildren<QLineEdit*>()) {
      if (open->isVisible()) editor = open;
    }
    if (!editor) return false;
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits what was typed from the event loop, and then lets
    // the editor go.
    const QPointer<QLineEdit> open(editor);
    return QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 30000);
  }
  const disc::ModelTitle& Title(std::size_t i) const { return form_->Playlist().Disc().At(i); }
  // Where the focus is, as a user's key goes.
  static void UndoKey(DiscWindow& window, bool redo = false) {
    QWidget* focus = window.focusWidget();
    QTest::keyClick(focus ? focus : &window, Qt::Key_Z,
                    redo ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
  }
};

TEST_F(DiscWindowTest, OpensByKeyAndMenuOnceAndShowsTheTracks) {
  Open();
  DiscWindow* window = OpenWithTitles();
  ASSERT_NE(window, nullptr);
  QStringList entries;
  for (const QAction* action : form_->Commands().Menu()->actions())
    entries << action->text() + ' ' + action->shortcut().toString(QKeySequence::PortableText);
  EXPECT_TRUE(entries.contains("CD bearbeiten… Ctrl+D")) << entries.join(", ").toStdString();
  QTest::keyClick(form_.get(), Qt::Key_D, Qt::ControlModifier);
  EXPECT_EQ(form_->findChildren<DiscWindow*>().size(), 1);

  const DiscTable& table = window->Table();
  ASSERT_EQ(table.rowCount(), 3);
  QStringList headers;
  for (int c = 0; c < table.columnCount(); ++c)
    headers << table.headerData(c, Qt::Horizontal).toString();
  EXPECT_EQ(headers, (QStringList{"Nr", "Titel", "Interpret", "Länge", "Beginn", "Pause davor",
                                  "Lautheit", "ISRC", "Pre-Emphasis"}));
  const QStringList second = {
      Cell(*window, 1, DiscTable::kNumber), Cell(*window, 1, DiscTable::kTitle),
      Cell(*window, 1, DiscTable::kLength), Cell(*window, 1, DiscTable::kStart),
      Cell(*window, 1, DiscTable::kPause)};
  EXPECT_EQ(second, (QStringList{"2", "Polka", "00:10:00", "00:14:00", "00:02:00"}));
  EXPECT_EQ(Cell(*window, 0, DiscTable::kPause), "");  // the lead-in is no pause of the user's
  EXPECT_FALSE(table.flags(table.index(0, DiscTable::kPause)) & Qt::ItemIsEditable);
  EXPECT_EQ(window->DiscTitle->text(), "music");  // proposed from the titles' folder
  // A title added while the window is open gets a row and its proposal.
  WriteCdTitle("04 Zugabe.wav", 10 * 75);
  Add("04 Zugabe.wav");
  ASSERT_TRUE(WaitForReads());
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Cell(*window, 3, DiscTable::kTitle) == "Zugabe"; }, 30000));
}

// A second of pregap audio (INDEX 00 in the title) is no pause: the column
// shows the silence alone, and the track's length what follows INDEX 01.
TEST_F(DiscWindowTest, PregapAudioIsNotShownAsPause) {
  Open();
  DiscWindow* window = OpenWithTitles();
  ASSERT_NE(window, nullptr);
  form_->Playlist().Disc().SetPregap(Title(1).Id, 44100);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Cell(*window, 1, DiscTable::kLength) == "00:09:00"; }, 30000));
  EXPECT_EQ(Cell(*window, 1, DiscTable::kPause), "00:02:00");
  EXPECT_EQ(Cell(*window, 1, DiscTable::kStart), "00:15:00");
}

TEST_F(DiscWindowTest, EditsGoIntoTheDiscAndAreUndoneAndRedoneByKey) {
  Open();
  DiscWindow* window = OpenWithTitles();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Type(*window, 0, DiscTable::kTitle, "Walzer Nr. 1"));
  ASSERT_TRUE(Type(*window, 2, DiscTable::kPerformer, "Kapelle Ö"));
  ASSERT_TRUE(Type(*window, 1, DiscTable::kPause, "0:00:30"));
  window->DiscTitle->setFocus();
  window->DiscTitle->selectAll();
  QTest::keyClicks(window->DiscTitle, "Ballabend");
  QTest::keyClick(window->DiscTitle, Qt::Key_Return);
  // Enter takes the field's text; it does not close the window.
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Title(0).Choice.Text.Title, "Walzer Nr. 1");
  EXPECT_EQ(Title(2).Choice.Text.Performer, "Kapelle Ö");
  EXPECT_EQ(Title(1).Choice.PauseSectors, 30);
  // The layout follows: track 2 begins 30 sectors after track 1 ends.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Cell(*window, 1, DiscTable::kStart) == "00:12:30"; }, 30000))
      << Cell(*window, 1, DiscTable::kStart).toStdString();
  EXPECT_EQ(Cell(*window, 1, DiscTable::kPause), "00:00:30");
  EXPECT_EQ(form_->Playlist().Disc().DiscText().Title, "Ballabend");
  EXPECT_EQ(window->Undo().count(), 4);

  // Back one edit at a time, newest first; the fields show it.
  UndoKey(*window);
  EXPECT_EQ(form_->Playlist().Disc().DiscText().Title, "");
  EXPECT_EQ(window->DiscTitle->text(), "music");
  UndoKey(*window);
  EXPECT_EQ(Title(1).Choice.PauseSectors, std::nullopt);
  UndoKey(*window);
  UndoKey(*window);
  EXPECT_EQ(Title(2).Choice.Text.Performer, "");
  EXPECT_EQ(Title(0).Choice.Text.Title, "");
  EXPECT_EQ(Cell(*window, 0, DiscTable::kTitle), "Walzer");
  UndoKey(*window, true);
  EXPECT_EQ(Title(0).Choice.Text.Title, "Walzer Nr. 1");
  EXPECT_EQ(Cell(*window, 0, DiscTable::kTitle), "Walzer Nr. 1");
  // Written as the tags propose it, a text is no choice of the user's.
  ASSERT_TRUE(Type(*window, 0, DiscTable::kTitle, "Walzer"));
  EXPECT_EQ(Title(0).Choice.Text.Title, "");
}

TEST_F(DiscWindowTest, BadPausesAreRefusedInPlaceAndNothingChanges) {
  Open();
  DiscWindow* window = OpenWithTitles();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Type(*window, 2, DiscTable::kPause, "5"));
  ASSERT_EQ(Title(2).Choice.PauseSectors, 5 * 75);
  const std::pair<const char*, const char*> refused[] = {
      {"3:00:00", "Die Pause vor einem Titel ist höchstens 02:59:74 lang, nicht 03:00:00."},
      {"0:60:00", "„0:60:00“ ist keine Pause: Minuten:Sekunden:Sektoren wie 0:02:00"},
      {"0:01:75", "„0:01:75“ ist keine Pause: Minuten:Sekunden:Sektoren wie 0:02:00"},
      {"-1", "„-1“ ist keine Pause: Minuten:Sekunden:Sektoren wie 0:02:00"},
      {"zwei", "„zwei“ ist keine Pause: Minuten:Sekunden:Sektoren wie 0:02:00"},
  };
  const disc::DiscChoices before = form_->Playlist().Disc().Choices();
  for (const auto& [typed, message] : refused) {
    ASSERT_TRUE(Type(*window, 2, DiscTable::kPause, typed));
    EXPECT_EQ(window->Message->text(), message);
    EXPECT_EQ(form_->Playlist().Disc().Choices(), before) << typed;
  }
  EXPECT_EQ(window->Undo().count(), 1);
  // The longest pause is taken, and the message goes with the next edit.
  ASSERT_TRUE(Type(*window, 2, DiscTable::kPause, "2:59:74"));
  EXPECT_EQ(Title(2).Choice.PauseSectors, disc::kMaxPauseSectors);
  EXPECT_EQ(window->Message->text(), "");
  // Empty: the disc's pause again.
  ASSERT_TRUE(Type(*window, 2, DiscTable::kPause, ""));
  EXPECT_EQ(Title(2).Choice.PauseSectors, std::nullopt);
}

TEST_F(DiscWindowTest, CodesAreCheckedAndShownAsWrittenOnDiscs) {
  Open();
  DiscWindow* window = OpenWithTitles();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Type(*window, 0, DiscTable::kIsrc, "de-a12-24-00001"));
  EXPECT_EQ(Title(0).Choice.Isrc, "DEA122400001");
  EXPECT_EQ(Cell(*window, 0, DiscTable::kIsrc), "DE-A12-24-00001");
  const disc::DiscChoices before = form_->Playlist().Disc().Choices();
  for (const char* bad : {"DE-A12-24-0001", "DE-A12-24-0000X", "1E-A12-24-00001"}) {
    ASSERT_TRUE(Type(*window, 1, DiscTable::kIsrc, bad));
    EXPECT_NE(window->Message->text(), "") << bad;
    EXPECT_EQ(form_->Playlist().Disc().Choices(), before) << bad;
  }
  auto typeCatalogue = [&](const QString& text) {
    window->Catalogue->setFocus();
    window->Catalogue->selectAll();
    QTest::keyClick(window->Catalogue, Qt::Key_Backspace);
    QTest::keyClicks(window->Catalogue, text);
    QTest::keyClick(window->Catalogue, Qt::Key_Return);
  };
  for (const char* bad : {"4006381333932", "400638133393", "40063813339x1"}) {
    window->Message->clear();
    typeCatalogue(bad);
    EXPECT_NE(window->Message->text(), "") << bad;
    EXPECT_EQ(form_->Playlist().Disc().Catalogue(), "") << bad;
    EXPECT_EQ(window->Catalogue->text(), bad);  // left to be mended
  }
  typeCatalogue("4 006381 333931");
  EXPECT_EQ(form_->Playlist().Disc().Catalogue(), "4006381333931");
  EXPECT_EQ(window->Catalogue->text(), "4006381333931");
  // Pre-emphasis by the space bar on its box, and back by Ctrl+Z.
  window->Tracks->setFocus();
  window->Tracks->setCurrentIndex(window->Table().index(2, DiscTable::kPreEmphasis));
  QTest::keyClick(window->Tracks, Qt::Key_Space);
  EXPECT_TRUE(Title(2).Choice.PreEmphasis);
  UndoKey(*window);
  EXPECT_FALSE(Title(2).Choice.PreEmphasis);
  UndoKey(*window);
  EXPECT_EQ(form_->Playlist().Disc().Catalogue(), "");
}

// CD-TEXT written in the disc window is what the export dialog shows and
// the export writes.
TEST_F(DiscWindowTest, TheExportTakesWhatTheWindowWrote) {
  Open();
  DiscWindow* window = OpenWithTitles();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Type(*window, 1, DiscTable::kTitle, "Schnellpolka"));
  window->close();
  MakeFolder("out");
  Disc().ExportTo(Path("out"));
  auto* dialog = Dialog<sonelka::ExportDialog>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Proposed(); }, 30000));
  EXPECT_EQ(dialog->Table->item(2, 0)->text(), "Schnellpolka");
  QPointer<sonelka::ExportDialog> watched(dialog);
  dialog->ExportButton->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 30000));
  EXPECT_NE(ReadAll(Path("out/disc.toc")).indexOf("TITLE \"Schnellpolka\""), -1);
}

// The export dialog shows the CD-TEXT, written in the disc window: its
// button opens that, and what is written there shows at once.
TEST_F(DiscWindowTest, TheExportDialogShowsTheTextTheDiscWindowWrites) {
  Open();
  for (const char* name : {"01 Walzer.wav", "02 Polka.wav"}) {
    WriteCdTitle(name, 10 * 75);
    Add(name);
  }
  ASSERT_TRUE(WaitForReads());
  MakeFolder("out");
  Disc().ExportTo(Path("out"));
  auto* dialog = Dialog<sonelka::ExportDialog>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Proposed(); }, 30000));
  EXPECT_EQ(dialog->Table->editTriggers(), QAbstractItemView::NoEditTriggers);
  ASSERT_NE(dialog->EditButton, nullptr);
  dialog->EditButton->click();
  DiscWindow* window = Dialog<DiscWindow>();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Proposed(); }, 30000));
  ASSERT_TRUE(Type(*window, 1, DiscTable::kPerformer, "Kapelle"));
  EXPECT_EQ(dialog->Table->item(2, 1)->text(), "Kapelle");
  EXPECT_EQ(dialog->Table->item(1, 0)->text(), "Walzer");  // the tags' proposal stays
}

}  // namespace
}  // namespace cd

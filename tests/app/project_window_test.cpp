// Projects in the window: saved, opened in a fresh window and exported to
// the same bytes; opened in place of the list, also from files given to the
// program and a drop; refused with the reader's line; missing titles named
// and looked for in a folder the user picks.
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "app/ExportDialog.h"
#include "app/ProjectCommands.h"
#include "disc_export_fixture.h"

namespace cd {
namespace {

class ProjectWindowTest : public DiscExportTest {
 protected:
  sonelka::ProjectCommands& Projects() const { return form_->Commands().Projects(); }
  bool WaitForAdds() {
    sonelka::PlaylistCommands& commands = form_->Commands();
    return QTest::qWaitFor([&] { return commands.Pending() == 0; }, 30000) && WaitForReads();
  }
  // Exports to out/ as Ctrl+E does, CD-TEXT as proposed; disc.toc and
  // disc.cue as written.
  QByteArray Exported() {
    MakeFolder("out");
    messages_.clear();
    Disc().ExportTo(Path("out"));
    sonelka::ExportDialog* dialog = Dialog<sonelka::ExportDialog>();
    if (!dialog || !QTest::qWaitFor([&] { return dialog->Proposed(); }, 30000)) return "<none>";
    QPointer<sonelka::ExportDialog> watched(dialog);
    dialog->ExportButton->click();
    if (!QTest::qWaitFor([&] { return watched.isNull() && !messages_.empty(); }, 30000)) {
      return "<not exported>";
    }
    return Bytes("out/disc.toc") + "\n----\n" + Bytes("out/disc.cue");
  }
  QByteArray Bytes(const QString& relative) const {
    QFile file(Path(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : "<none>";
  }
  void Store(const QString& relative, const QByteArray& bytes) const {
    QFile file(Path(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // The question about missing titles, once it is asked; null after a
  // generous bound.
  QMessageBox* Question() {
    if (!QTest::qWaitFor([&] { return Projects().MissingQuestion() != nullptr; }, 30000)) {
      return nullptr;
    }
    return Projects().MissingQuestion();
  }
  void Answer(QMessageBox* box, const QString& button) {
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == button) return b->click();
    }
    ADD_FAILURE() << "no button " << button.toStdString();
  }
};

// Titles of two formats (one converted on export) and one twice, gapless:
// order, pause and conversion all show in the sheets.
TEST_F(ProjectWindowTest, ASavedProjectOpensInAFreshWindowAndExportsTheSameDisc) {
  WriteCdTitle("03 Walzer.wav", 5 * 75);
  WriteTitle("dat.wav", {48000, 16, 2}, 5 * 48000 * 4);
  TForm1& form = Open();
  for (const char* name : {"03 Walzer.wav", "dat.wav", "03 Walzer.wav"}) Add(name);
  form.Commands().SetPause(disc::Pause::None);
  ASSERT_TRUE(WaitForReads());
  ASSERT_TRUE(Projects().Save(Path("hochzeit.sonelka")));
  // Below the project's folder: relative.
  EXPECT_NE(Bytes("hochzeit.sonelka").indexOf("\npause none\n"), -1);
  EXPECT_NE(Bytes("hochzeit.sonelka").indexOf("\nfile music/03 Walzer.wav\n"), -1);
  const QStringList entries = Entries();
  const QByteArray first = Exported();
  ASSERT_NE(first.indexOf("TRACK AUDIO"), -1) << first.toStdString();

  form_.reset();
  TForm1& fresh = Open();
  ASSERT_EQ(fresh.Playlist().Pause(), disc::Pause::TwoSeconds);
  Projects().Open(Path("hochzeit.sonelka"));
  ASSERT_TRUE(WaitForAdds());
  EXPECT_EQ(Entries(), entries);
  EXPECT_EQ(fresh.Playlist().Pause(), disc::Pause::None);
  EXPECT_TRUE(fresh.StartButton->isEnabled());  // added as ">>" adds
  EXPECT_EQ(Exported().toStdString(), first.toStdString());
}

// What the user decided beside the order and the pause comes back too: the
// disc's and each title's CD-TEXT (a title twice with two texts), a gain, a
// pause of its own and the loudness target.
TEST_F(ProjectWindowTest, CdTextGainsAndTheLoudnessTargetComeBackWithTheProject) {
  WriteCdTitle("a.wav", 5 * 75);
  WriteCdTitle("b.wav", 5 * 75);
  TForm1& form = Open();
  for (const char* name : {"a.wav", "b.wav", "a.wav"}) Add(name);
  ASSERT_TRUE(WaitForReads());
  disc::DiscModel& model = form.Playlist().Disc();
  disc::CdTextFields text;
  text.Title = "Walzer Nr. 1";
  text.Performer = "Kapelle Ö";
  text.Message = "für Anna";
  model.SetText(model.At(0).Id, text);
  text.Title = "Walzer, noch einmal";
  model.SetText(model.At(2).Id, text);
  model.SetGain(model.At(1).Id, -2.5);
  model.SetPauseBefore(model.At(1).Id, 75);
  disc::CdTextFields discText;
  discText.Title = "Ballabend";
  model.SetDiscText(discText);
  model.SetLoudness(true, -18.0);
  const disc::DiscChoices saved = model.Choices();
  ASSERT_TRUE(Projects().Save(Path("ball.sonelka")));

  form_.reset();
  TForm1& fresh = Open();
  Projects().Open(Path("ball.sonelka"));
  ASSERT_TRUE(WaitForAdds());
  EXPECT_EQ(fresh.Playlist().Disc().Choices(), saved);
}

// A recording split into tracks, with an index point, an ISRC, pre-emphasis
// and the catalogue number: the project brings every piece back as it was,
// and the window's export writes the pieces of the one file.
TEST_F(ProjectWindowTest, ASplitRecordingAndItsCodesComeBackWithTheProject) {
  WriteCdTitle("live.wav", 30 * 75);
  TForm1& form = Open();
  Add("live.wav");
  ASSERT_TRUE(WaitForReads());
  disc::DiscModel& model = form.Playlist().Disc();
  const disc::TitleId second = model.Split(model.At(0).Id, 10 * 44100 + 7);
  model.Split(second, 10 * 44100);
  model.SetIndexes(second, {5 * 44100});
  model.SetIsrc(model.At(0).Id, "DE-A12-24-00001");
  model.SetPreEmphasis(model.At(2).Id, true);
  model.SetCatalogue("4006381333931");
  const disc::DiscChoices saved = model.Choices();
  ASSERT_TRUE(Projects().Save(Path("live.sonelka")));
  const QByteArray first = Exported();
  EXPECT_NE(first.indexOf("ISRC \"DEA122400001\""), -1) << first.toStdString();
  // Track 2 from the sector that holds its mark, in one FILE statement.
  EXPECT_NE(first.indexOf("live.wav\" 441000 441000\nINDEX 00:05:00\n"), -1) << first.toStdString();

  form_.reset();
  TForm1& fresh = Open();
  Projects().Open(Path("live.sonelka"));
  ASSERT_TRUE(WaitForAdds());
  EXPECT_EQ(fresh.Playlist().Disc().Choices(), saved);
  EXPECT_EQ(Exported().toStdString(), first.toStdString());
}

TEST_F(ProjectWindowTest, AProjectReplacesTheListAlsoWhenGivenOrDroppedWithOtherFiles) {
  WriteCdTitle("a.wav", 5 * 75);
  WriteCdTitle("b.wav", 5 * 75);
  Store("music/p.SONELKA", "Sonelka-Projekt 1\nfile a.wav\nfile a.wav\n");
  TForm1& form = Open();
  QStringList keys;
  for (QAction* action : form.Commands().Menu()->actions()) {
    if (action->text().startsWith("Projekt"))
      keys << action->text() + ' ' + action->shortcut().toString();
  }
  EXPECT_EQ(keys, (QStringList{"Projekt öffnen… Ctrl+Shift+O", "Projekt speichern… Ctrl+Shift+S"}));

  Add("b.wav");
  // As the command line gives them: the project first, the rest after it.
  form.Commands().AddPaths({Music("b.wav"), Music("p.SONELKA"), Music("b.wav")});
  ASSERT_TRUE(WaitForAdds());
  EXPECT_EQ(Entries(),
            (QStringList{Music("a.wav"), Music("a.wav"), Music("b.wav"), Music("b.wav")}));

  ASSERT_TRUE(Drop({QUrl::fromLocalFile(Music("p.SONELKA"))}));
  ASSERT_TRUE(WaitForAdds());
  EXPECT_EQ(Entries(), (QStringList{Music("a.wav"), Music("a.wav")}));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(ProjectWindowTest, ANewerOrBrokenProjectIsRefusedNamingTheLineAndNothingChanges) {
  WriteCdTitle("a.wav", 5 * 75);
  TForm1& form = Open();
  Add("a.wav");
  struct Case {
    const char* bytes;
    const char* said;  // after "Projekt <path>, "
  };
  const Case cases[] = {
      {"Sonelka-Projekt 2\nfile a.wav\n", "Zeile 1: mit einer neueren Sonelka gespeichert"},
      {"Sonelka-Projekt 1\nfile a.wav\ncolour rot\n", "Zeile 3: unbekannter Eintrag"},
      {"\x89PNG\r\n\x1a\n", "Zeile 1: keine Sonelka-Projektdatei"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    messages_.clear();
    Store("p.sonelka", c.bytes);
    Projects().Open(Path("p.sonelka"));
    ASSERT_TRUE(WaitForAdds());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].rfind("Projekt " + StdPath("p.sonelka") + ", " + c.said, 0), 0u)
        << messages_[0];
    EXPECT_EQ(Entries(), QStringList{Music("a.wav")});
  }
  messages_.clear();
  EXPECT_FALSE(form.Commands().Projects().Save(Path("missing/p.sonelka")));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(
      messages_[0].rfind("Projekt " + StdPath("missing/p.sonelka") + " kann nicht gespeichert", 0),
      0u)
      << messages_[0];
}

class MissingTitlesTest : public ProjectWindowTest {
 protected:
  // A project of three titles, of which the second has moved to a stick
  // and the third is gone; a list to replace.
  void SetUp() override {
    ProjectWindowTest::SetUp();
    WriteCdTitle("a.wav", 5 * 75);
    WriteCdTitle("b.wav", 5 * 75);
    MakeFolder("stick/cds/music");
    ASSERT_TRUE(QFile::rename(Music("b.wav"), Path("stick/cds/music/b.wav")));
    Store("p.sonelka",
          "Sonelka-Projekt 1\nfile music/a.wav\nfile music/b.wav\nfile music/gone.wav\n");
    Open();
    WriteCdTitle("before.wav", 5 * 75);
    Add("before.wav");
  }
};

TEST_F(MissingTitlesTest, AreNamedInOneQuestionAndLookedForInTheFolderPicked) {
  Projects().Open(Path("p.sonelka"));
  QMessageBox* box = Question();
  ASSERT_NE(box, nullptr);
  const QString text = box->text();
  EXPECT_TRUE(text.startsWith("2 Titel des Projekts " + Path("p.sonelka") + " fehlen:\n" +
                              Music("b.wav") + " ("))
      << text.toStdString();
  EXPECT_NE(text.indexOf(Music("gone.wav")), -1);
  QStringList asked{"", Path("stick")};  // first cancelled: asked again
  Projects().AskFolder = [&] { return asked.takeFirst(); };
  Answer(box, "In Ordner suchen…");
  box = Question();
  ASSERT_NE(box, nullptr);
  Answer(box, "In Ordner suchen…");
  ASSERT_TRUE(WaitForAdds());
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_EQ(Entries(), (QStringList{Music("a.wav"), Path("stick/cds/music/b.wav")}));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "1 Titel wurde in " + StdPath("stick") +
                              " nicht gefunden und bleibt weg:\n" + StdPath("music/gone.wav"));
}

TEST_F(MissingTitlesTest, AreLeftOutWhenOpenedWithoutThemAndNothingChangesOnCancel) {
  const std::pair<const char*, QStringList> cases[] = {
      {"Abbrechen", {Music("before.wav")}},
      {"Ohne sie öffnen", {Music("a.wav")}},
  };
  for (const auto& [button, entries] : cases) {
    SCOPED_TRACE(button);
    Projects().Open(Path("p.sonelka"));
    QMessageBox* box = Question();
    ASSERT_NE(box, nullptr);
    Answer(box, button);
    ASSERT_TRUE(WaitForAdds());
    EXPECT_EQ(Entries(), entries);
  }
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace cd

// "Brennen…" with a stand-in cdrdao on PATH that prints cdrdao's own
// progress lines, waits for the test between them and records what it was
// given: the drive it lists, the progress and time left shown, Cancel ending
// it by its process id, a failure told with its last lines, the temporary
// export gone afterwards; and where cdrdao is missing, the hand-over to
// stand-in K3b, Brasero or Xfburn.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "app/BurnDialog.h"
#include "app/CdrdaoRun.h"
#include "disc_export_fixture.h"

namespace cd {
namespace {

using sonelka::BurnDialog;
using Stage = BurnDialog::Stage;

const QString kFirstProgress = "%p % – Restzeit wird ermittelt…";

class BurnDialogTest : public DiscExportTest {
 protected:
  // The stand-in: scanbus lists one drive; simulate and write check the
  // toc file, print the first progress, wait for "go1", print half, wait
  // for "go2" and end as ending says. SIGINT ends it as cdrdao's does.
  void WriteCdrdao(const QString& ending) const {
    const QString at = Path("");
    WriteProgram("cdrdao",
                 "#!/bin/bash\n"
                 "printf '%s\\n' \"$@\" > '" +
                     at +
                     "args.'\"$1\"\n"
                     "if [ \"$1\" = scanbus ]; then\n"
                     "  echo 'Cdrdao version 1.2.4 - (C) Andreas Mueller' >&2\n"
                     "  echo '/dev/sr0 : TESTVEND, Stand-in Writer, 1.00' >&2\n"
                     "  exit 0\n"
                     "fi\n"
                     "trap 'touch \"" +
                     at +
                     "interrupted\"; "
                     "echo \"Writing/simulation/read-test aborted on user request.\" >&2; "
                     "exit 1' INT\n"
                     "[ -f \"${@: -1}\" ] || { echo 'ERROR: no toc file' >&2; exit 3; }\n"
                     "echo 'Starting write simulation at speed 8...' >&2\n"
                     "echo 'Writing track 01 (mode AUDIO/AUDIO )...' >&2\n"
                     "printf 'Wrote 0 of 20 MB (Buffers 100%%  99%%).\\r' >&2\n"
                     "until [ -e '" +
                     at +
                     "go1' ]; do /bin/sleep 0.02; done\n"
                     "echo 'Writing track 02 (mode AUDIO/AUDIO )...' >&2\n"
                     "printf 'Wrote 10 of 20 MB (Buffers 100%%  98%%).\\r' >&2\n"
                     "until [ -e '" +
                     at + "go2' ]; do /bin/sleep 0.02; done\n" + ending);
  }
  void Go(const char* name) const { MakeFile(name); }

  // Two titles in the list and the dialog open; the drive scanned.
  BurnDialog* OpenDialog() {
    WriteCdTitle("a.wav", 5 * 75);
    WriteTitle("b.wav", {48000, 16, 2}, 5 * 48000 * 4);
    Open();
    Add("a.wav");
    Add("b.wav");
    if (!WaitForReads()) return nullptr;
    Disc().Burn();
    BurnDialog* dialog = Dialog<BurnDialog>();
    if (dialog && !QTest::qWaitFor([&] { return dialog->Now() != Stage::Scanning; }, 30000))
      return nullptr;
    if (dialog) dialog->Run().SetClock([this] { return now_; });
    return dialog;
  }
  // With the stand-in cdrdao ending as `ending`: the dialog open, Burn
  // clicked and cdrdao's first progress shown.
  BurnDialog* StartBurning(const QString& ending) {
    WriteCdrdao(ending);
    UseBin(false);
    BurnDialog* dialog = OpenDialog();
    if (!dialog) return nullptr;
    dialog->BurnButton->click();
    return WaitForFormat(*dialog, kFirstProgress) ? dialog : nullptr;
  }
  bool WaitForFormat(BurnDialog& dialog, const QString& format) {
    return QTest::qWaitFor([&] { return dialog.Progress->format() == format; }, 30000);
  }
  bool WaitForReady(BurnDialog& dialog) {
    return QTest::qWaitFor([&] { return dialog.Now() == Stage::Ready; }, 30000);
  }
  QStringList Recorded(const QString& name) const {
    return ReadAll(Path(name)).split('\n', Qt::SkipEmptyParts);
  }
  void SaveScreenshot(BurnDialog& dialog) const {
    const QByteArray folder = qgetenv("SONELKA_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    EXPECT_TRUE(dialog.grab().toImage().save(QString::fromLocal8Bit(folder) + "/sonelka-burn.png"));
  }

  double now_ = 100;
};

TEST_F(BurnDialogTest, ASimulationShowsItsProgressAndTimeLeftAndCleansUp) {
  WriteCdrdao(
      "printf 'Wrote 20 of 20 MB.\\r' >&2\n"
      "echo 'Wrote 3000 blocks. Buffer fill min 95%/max 100%.' >&2\nexit 0\n");
  UseBin(false);
  BurnDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Drives->currentText(), "TESTVEND Stand-in Writer (/dev/sr0)");
  EXPECT_EQ(Recorded("args.scanbus"), QStringList{"scanbus"});
  ASSERT_TRUE(dialog->SimulateButton->isEnabled());

  dialog->SimulateButton->click();
  ASSERT_TRUE(WaitForFormat(*dialog, kFirstProgress));
  EXPECT_EQ(dialog->Progress->value(), 0);
  EXPECT_EQ(dialog->CloseButton->text(), "Abbrechen");
  EXPECT_FALSE(dialog->BurnButton->isEnabled());
  const QString folder = dialog->RunFolder();
  EXPECT_TRUE(QFile::exists(folder + "/disc.toc"));
  EXPECT_EQ(Recorded("args.simulate"),
            (QStringList{"simulate", "--device", "/dev/sr0", "--eject", folder + "/disc.toc"}));

  // Half of it in 10 s: 10 s left.
  now_ = 110;
  Go("go1");
  ASSERT_TRUE(WaitForFormat(*dialog, "%p % – noch 0:10"));
  EXPECT_EQ(dialog->Progress->value(), 500);
  // The window answers meanwhile.
  EXPECT_TRUE(form_->isEnabled());
  dialog->LogToggle->click();
  EXPECT_TRUE(dialog->Log->isVisible());
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return dialog->Log->toPlainText().contains("track 02"); }, 30000));
  EXPECT_FALSE(dialog->Log->toPlainText().contains("Wrote 10"));
  SaveScreenshot(*dialog);

  Go("go2");
  ASSERT_TRUE(WaitForReady(*dialog));
  EXPECT_EQ(dialog->Status->text(), "Die Simulation ist gelungen: die CD kann gebrannt werden.");
  EXPECT_EQ(messages_, std::vector<std::string>{dialog->Status->text().toStdString()});
  EXPECT_EQ(dialog->Progress->value(), 1000);
  EXPECT_FALSE(QDir(folder).exists());
  EXPECT_EQ(dialog->CloseButton->text(), "Schließen");
}

TEST_F(BurnDialogTest, CancelEndsCdrdaoAndRemovesTheExport) {
  BurnDialog* dialog = StartBurning("exit 0\n");
  ASSERT_NE(dialog, nullptr);
  const QString folder = dialog->RunFolder();
  EXPECT_EQ(Recorded("args.write").value(0), "write");

  dialog->CloseButton->click();  // "Abbrechen"
  ASSERT_TRUE(WaitForReady(*dialog));
  EXPECT_TRUE(QFile::exists(Path("interrupted")));  // asked by SIGINT, as cdrdao wants
  EXPECT_EQ(dialog->Status->text(), "Abgebrochen.");
  EXPECT_FALSE(QDir(folder).exists());
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(dialog->Run().Running());
  // Ready for another go.
  EXPECT_TRUE(dialog->BurnButton->isEnabled());
}

TEST_F(BurnDialogTest, AFailureIsToldWithCdrdaosLastLines) {
  BurnDialog* dialog = StartBurning(
      "echo 'ERROR: Write data failed.' >&2\n"
      "echo 'ERROR: Writing failed - buffer under run?' >&2\nexit 1\n");
  ASSERT_NE(dialog, nullptr);
  const QString folder = dialog->RunFolder();
  Go("go1");
  Go("go2");
  ASSERT_TRUE(WaitForReady(*dialog));
  ASSERT_EQ(messages_.size(), 1u);
  const QString told = QString::fromStdString(messages_[0]);
  EXPECT_TRUE(
      told.startsWith("Das Brennen ist fehlgeschlagen. cdrdao hat mit dem Fehlercode 1 "
                      "geendet.\n\ncdrdao meldete zuletzt:\n"))
      << told.toStdString();
  EXPECT_TRUE(
      told.endsWith("Writing track 02 (mode AUDIO/AUDIO )...\nERROR: Write data failed.\n"
                    "ERROR: Writing failed - buffer under run?"))
      << told.toStdString();
  EXPECT_FALSE(QDir(folder).exists());
}

// Where cdrdao is missing: the first of K3b, Brasero and Xfburn on PATH gets
// the exported files in order; none at all names the packages.
TEST_F(BurnDialogTest, WithoutCdrdaoTheFirstInstalledBurnerGetsTheFiles) {
  struct Case {
    QStringList installed;
    QString chosen;
    QString option;
  };
  const Case cases[] = {
      {{"k3b", "brasero", "xfburn"}, "k3b", "--audiocd"},
      {{"xfburn", "brasero"}, "brasero", "--audio"},
      {{"xfburn"}, "xfburn", "--audio-composition"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.toStdString());
    QDir(Path("bin")).removeRecursively();
    MakeFolder("bin");
    // Only builtins: PATH holds nothing else. END marks a finished record.
    for (const QString& name : c.installed) {
      WriteProgram(name,
                   "#!/bin/bash\nprintf '%s\\n' \"$@\" END > '" + Path(name + ".args") + "'\n");
    }
    UseBin(true);
    BurnDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->SimulateButton->isVisible());
    ASSERT_TRUE(dialog->HandOverButton->isEnabled());
    dialog->HandOverButton->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Recorded(c.chosen + ".args").endsWith("END"); }, 30000));
    const QString folder = dialog->RunFolder();
    EXPECT_EQ(Recorded(c.chosen + ".args"),
              (QStringList{c.option, Music("a.wav"), folder + "/cd/02 b.wav", "END"}));
    EXPECT_TRUE(QFile::exists(folder + "/cd/02 b.wav"));
    EXPECT_NE(dialog->Status->text().indexOf(folder), -1);
    EXPECT_TRUE(messages_.empty());
    QDir(folder).removeRecursively();
    QFile::remove(Path(c.chosen + ".args"));
    form_.reset();
    QDir(Path("music")).removeRecursively();
    MakeFolder("music");
  }
}

// A burner that takes files whole cannot burn a recording split into
// tracks: it is told so, and nothing is exported or started.
TEST_F(BurnDialogTest, APieceOfAFileIsNotHandedToABurnerOfWholeFiles) {
  WriteProgram("k3b", "#!/bin/bash\ntouch '" + Path("k3b.started") + "'\n");
  UseBin(true);
  WriteCdTitle("a.wav", 20 * 75);
  Open();
  Add("a.wav");
  ASSERT_TRUE(WaitForReads());
  disc::DiscModel& model = form_->Playlist().Disc();
  model.Split(model.At(0).Id, 10 * 44100);
  Disc().Burn();
  BurnDialog* dialog = Dialog<BurnDialog>();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Now() != Stage::Scanning; }, 30000));
  dialog->HandOverButton->click();
  EXPECT_EQ(dialog->Now(), Stage::Ready);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("K3b brennt jede Datei ganz, Titel 1 ist aber nur ein Stück"),
            std::string::npos)
      << messages_[0];
  EXPECT_EQ(dialog->RunFolder(), QString());
  EXPECT_FALSE(QFile::exists(Path("k3b.started")));
}

TEST_F(BurnDialogTest, WithNoBurnerAtAllThePackagesAreNamed) {
  UseBin(true);
  BurnDialog* dialog = OpenDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(dialog->Status->text().indexOf("„cdrdao“"), -1);
  EXPECT_NE(dialog->Status->text().indexOf("„k3b“, „brasero“, „xfburn“"), -1);
  EXPECT_FALSE(dialog->HandOverButton->isVisible());
  EXPECT_FALSE(dialog->BurnButton->isVisible());
  EXPECT_TRUE(dialog->CloseButton->isEnabled());
}

}  // namespace
}  // namespace cd

// "CD prüfen…" from the playlist's menu against images the test writes of
// the list's disc, and the burn dialog's "Nach dem Brennen prüfen", which
// leaves the disc in the drive and reads it back at once.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/BurnDialog.h"
#include "app/VerifyDialog.h"
#include "disc_export_fixture.h"
#include "verify/ImageFixture.h"

namespace cd {
namespace {

using sonelka::VerifyDialog;

class VerifyDialogTest : public DiscExportTest {
 protected:
  // Two titles in the list, their samples known, and the image of their
  // disc as the export would write it (CD-TEXT proposed from the names).
  bool FillList() {
    titles_ = {player::TitleSamples(1, 5 * 44100 + 10), player::TitleSamples(2, 4 * 44100)};
    WriteText("a.wav", QByteArray::fromStdString(player::WavOf(titles_[0])));
    WriteText("b.wav", QByteArray::fromStdString(player::WavOf(titles_[1])));
    Open();
    Add("a.wav");
    Add("b.wav");
    image_ = verifytest::ImageOf(titles_);
    image_.DiscTitle = "music";
    image_.Titles = {"a", "b"};
    image_.Performers = {"", ""};
    return WaitForReads();
  }
  bool WaitForResult(VerifyDialog& dialog) {
    return QTest::qWaitFor([&] { return !dialog.Busy(); }, 30000);
  }

  std::vector<std::vector<std::int16_t>> titles_;
  verifytest::Image image_;
};

TEST_F(VerifyDialogTest, ComparesTheListWithTheDiscAndSaysHowItCameOut) {
  ASSERT_TRUE(FillList());
  Disc().VerifyDialog();
  VerifyDialog* dialog = Dialog<VerifyDialog>();
  ASSERT_NE(dialog, nullptr);
  const std::string folder = Path("").toStdString();
  dialog->Source->setCurrentText(
      QString::fromStdString(verifytest::WriteCue(folder, "clean", image_)));
  dialog->VerifyButton->click();
  ASSERT_TRUE(WaitForResult(*dialog));
  EXPECT_TRUE(dialog->Passed()) << dialog->Report->toPlainText().toStdString();
  EXPECT_EQ(dialog->Status->text(),
            "Die CD stimmt: 2 Tracks Sample für Sample gleich, "
            "Inhaltsverzeichnis und CD-TEXT wie erwartet");
  EXPECT_TRUE(dialog->Report->toPlainText().contains("Track 2: identisch"));
  EXPECT_TRUE(dialog->VerifyButton->isEnabled());

  image_.Samples[static_cast<std::size_t>(image_.Starts[1] * 588 * 2 + 101)] += 1;
  dialog->Source->setCurrentText(
      QString::fromStdString(verifytest::WriteCue(folder, "changed", image_)));
  dialog->VerifyButton->click();
  EXPECT_EQ(dialog->CloseButton->text(), "Abbrechen");
  ASSERT_TRUE(WaitForResult(*dialog));
  EXPECT_FALSE(dialog->Passed());
  EXPECT_EQ(dialog->Status->text(), "Die CD weicht ab: 1 Track verschieden");
  EXPECT_EQ(dialog->CloseButton->text(), "Schließen");
}

TEST_F(VerifyDialogTest, AfterBurningTheDiscStaysInAndIsReadBack) {
  const QString at = Path("");
  WriteProgram("cdrdao",
               "#!/bin/bash\n"
               "printf '%s\\n' \"$@\" > '" +
                   at +
                   "args.'\"$1\"\n"
                   "if [ \"$1\" = scanbus ]; then\n"
                   "  echo '/dev/sr0 : TESTVEND, Stand-in Writer, 1.00' >&2\n"
                   "fi\n"
                   "exit 0\n");
  UseBin(false);
  ASSERT_TRUE(FillList());
  Disc().Burn();
  auto* burn = Dialog<sonelka::BurnDialog>();
  ASSERT_NE(burn, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return burn->BurnButton->isEnabled(); }, 30000));
  EXPECT_FALSE(burn->VerifyAfter->isChecked());
  burn->VerifyAfter->setChecked(true);
  burn->BurnButton->click();

  VerifyDialog* verify = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (verify = Dialog<VerifyDialog>()) != nullptr; }, 30000));
  EXPECT_EQ(ReadAll(Path("args.write")).split('\n', Qt::SkipEmptyParts),
            (QStringList{"write", "--device", "/dev/sr0", burn->RunFolder() + "/disc.toc"}));
  EXPECT_EQ(verify->Source->currentText(), "/dev/sr0");
  // No drive here: the stand-in burnt nothing, and the dialog says so.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !verify->Busy(); }, 30000));
  EXPECT_FALSE(verify->Passed());
  EXPECT_TRUE(verify->Status->text().startsWith("Die CD ließ sich nicht prüfen"))
      << verify->Status->text().toStdString();
}

}  // namespace
}  // namespace cd

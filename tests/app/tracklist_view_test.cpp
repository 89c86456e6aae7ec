// How the playlist draws its entries: ten titles from a deep folder, each
// with its track number and its file name whole at the window's first
// size. The picture is written to $SONELKA_SCREENSHOT_DIR (when set) for a
// person to look at.
#include <QImage>

#include "app/PlaylistDelegate.h"
#include "cd_fixture.h"

namespace cd {
namespace {

TEST_F(CdWindowTest, TenTitlesFromADeepFolderShowTheirNumbersAndWholeNames) {
  const QString deep = "music/home/anna/Musik/Hochzeit-CD";
  MakeFolder(deep);
  const QStringList names = {"01 Einzug.wav",       "02 Ave Maria.wav",   "03 Walzer.wav",
                             "04 Ja, ich will.wav", "05 Ringtausch.wav",  "06 Halleluja.wav",
                             "07 Gästebuch.wav",    "08 Sektempfang.wav", "09 Brauttanz.wav",
                             "10 Kerzenlichter.wav"};  // 20 characters
  for (const QString& name : names) WriteCdTitle("home/anna/Musik/Hochzeit-CD/" + name, 20 * 75);
  WriteCdTitle("home/anna/Musik/Hochzeit-CD/11 Kurz.wav", 2 * 75);
  TForm1& form = Open();
  form.DirectoryListBox1->SetDirectory(Path(deep));
  for (const QString& name : names) Add(name);
  Add("11 Kurz.wav");  // too short for a track: drawn in the warning colour
  ASSERT_TRUE(WaitForReads());
  form.ListBox1->setCurrentRow(2);
  QCoreApplication::processEvents();

  const QImage picture = form.grab().toImage();  // paints every row
  auto* delegate = dynamic_cast<sonelka::PlaylistDelegate*>(form.ListBox1->itemDelegate());
  ASSERT_NE(delegate, nullptr);
  for (int row = 0; row < form.ListBox1->count(); ++row) {
    SCOPED_TRACE(row);
    // The entry itself stays the full path the handlers use.
    EXPECT_TRUE(Entries()[row].startsWith(Path(deep) + '/'));
    const QString name = Entries()[row].section('/', -1);
    const QString shown = delegate->ShownAt(row);
    EXPECT_TRUE(shown == name || shown.endsWith('/' + name)) << shown.toStdString();
  }
  EXPECT_TRUE(EntryMarked(10));
  EXPECT_FALSE(EntryMarked(0));

  EXPECT_EQ(picture.size(), QSize(437, 379));
  if (const QByteArray folder = qgetenv("SONELKA_SCREENSHOT_DIR"); !folder.isEmpty()) {
    EXPECT_TRUE(picture.save(QString::fromLocal8Bit(folder) + "/playlist.png"));
    EXPECT_TRUE(form.ListBox1->grab().toImage().save(QString::fromLocal8Bit(folder) +
                                                     "/playlist-list.png"));
  }
}

}  // namespace
}  // namespace cd

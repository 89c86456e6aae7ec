// The main window's controls: kinds, places, captions and hints.
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

#include "app/DirectoryListBox.h"
#include "app/DriveComboBox.h"
#include "app/FileListBox.h"
#include "app/Glyphs.h"
#include "app/ListItemDelegate.h"
#include "app/QelMMP2.h"

namespace {

// The window's first size and the places of the two lists at that size.
constexpr QSize kFirstSize(437, 379);
// Serves twice: CreateControls places the list here, and resizeEvent grows it from here. Its
// bottom edge lies at 168 + 201 = 369, which leaves 10 pixels below it in a window 379 high.
constexpr QRect kFileList(16, 168, 153, 201);
constexpr QRect kPlaylist(264, 168, 161, 201);
// Only the left edge is fixed; the width follows from the playlist's right edge, in CreateControls
// and again in resizeEvent.
constexpr int kTotalLeft = 330;

// Returns the control under its own type, so that CreateControls can create, place and store it in
// one expression.
template <typename Control>
Control* Place(Control* control, const char* name, QRect geometry, const QString& hint) {
  control->setObjectName(name);
  control->setGeometry(geometry);
  control->setToolTip(hint);
  return control;
}

QLabel* MakeLabel(QWidget* parent, const char* name, QPoint place, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->move(place);
  label->adjustSize();  // labels size themselves to their caption
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, QRect geometry, const QString& caption,
                        const QString& hint) {
  return Place(new QPushButton(caption, parent), name, geometry, hint);
}

// The empty caption leaves the glyph as the button's whole face, so the hint is the only text that
// tells what it does.
QPushButton* MakeGlyphButton(QWidget* parent, const char* name, QRect geometry, const QIcon& glyph,
                             const QString& hint) {
  QPushButton* button = MakeButton(parent, name, geometry, QString(), hint);
  button->setIcon(glyph);
  button->setIconSize(QSize(16, 16));
  return button;
}

}  // namespace

void TForm1::CreateControls(const sonelka::Volumes& volumes) {
  setObjectName("Form1");
  setWindowTitle("Sonelka 2.01");
  setToolTip("Sonelka für Audio-CD-Brenner ...");
  // Resizable, no maximize button; the controls keep their places.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // The font must be set before the first label is made: children take it from the window, and
  // MakeLabel measures each caption just once, so a later change would leave the labels at the
  // wrong size. The style hint picks a similar face where the family is missing.
  QFont font(QStringLiteral("Sans Serif"), 8);
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
  setWindowIcon(sonelka::glyphs::ProgramIcon());
  move(218, 124);
  resize(kFirstSize);

  Label1 = MakeLabel(this, "Label1", {16, 8}, "Laufwerk");
  Label2 = MakeLabel(this, "Label2", {16, 48}, "Verzeichnis");
  Label3 = MakeLabel(this, "Label3", {16, 152}, "Wave-Dateien");
  Label4 = MakeLabel(this, "Label4", {264, 152}, "Abspielliste");

  DriveComboBox1 = Place(new TDriveComboBox(volumes, this), "DriveComboBox1", {16, 24, 153, 19},
                         "Kick - Laufwerksauswahl");
  DirectoryListBox1 = Place(new TDirectoryListBox(volumes, this), "DirectoryListBox1",
                            {16, 64, 153, 81}, "Doppelklick - Verzeichniswechsel");
  FileListBox1 = Place(new TFileListBox(this), "FileListBox1", kFileList, "Doppelklick Übernehmen");
  ListBox1 = Place(new QListWidget(this), "ListBox1", kPlaylist, "Titel");
  AddButton = MakeButton(this, "AddButton", {192, 200, 49, 33}, ">>", "Auswahl übernehmen");
  DelButton = MakeButton(this, "DelButton", {192, 256, 49, 33}, "Del", "Eintrag löschen");
  Button5 =
      MakeButton(this, "Button5", {312, 16, 65, 33}, "Win-Mixer", "Startet den Windows-Mixer");
  DelAllButton = MakeButton(this, "DelAllButton", {192, 312, 49, 33}, "Del All", "Liste Löschen");
  StartButton =
      MakeGlyphButton(this, "StartButton", {280, 104, 33, 33},
                      sonelka::glyphs::ButtonIcon(sonelka::glyphs::Start()), "Wiedergabe starten");
  PauseButton = MakeGlyphButton(this, "PauseButton", {312, 104, 33, 33},
                                sonelka::glyphs::ButtonIcon(sonelka::glyphs::Pause()), "Pause");
  StopButton =
      MakeGlyphButton(this, "StopButton", {344, 104, 33, 33},
                      sonelka::glyphs::ButtonIcon(sonelka::glyphs::Stop()), "Wiedergabe Stoppen");
  WeiterButton =
      MakeGlyphButton(this, "WeiterButton", {376, 104, 33, 33},
                      sonelka::glyphs::ButtonIcon(sonelka::glyphs::Next()), "nächstes Stück");
  VolumeBar =
      Place(new QScrollBar(Qt::Horizontal, this), "VolumeBar", {280, 64, 129, 21}, "Lautstärke");
  HelpButton =
      MakeGlyphButton(this, "HelpButton", {208, 16, 25, 25}, sonelka::glyphs::Help(), "Über ...");
  // From x 330 to the playlist's right edge, so its text ends where the list does.
  CdTotalLabel = new QLabel(this);
  CdTotalLabel->setObjectName("CdTotalLabel");
  // QRect::right() is the last pixel inside, hence the + 1: 264 + 161 - 1 = 424, and 424 + 1 - 330
  // gives a width of 95. The playlist must have its place before this line reads it.
  CdTotalLabel->setGeometry(kTotalLeft, 152, ListBox1->geometry().right() + 1 - kTotalLeft, 13);
  CdTotalLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // Links the lists in a chain, drive to directory to files; all three must exist by now.
  DriveComboBox1->SetDirList(DirectoryListBox1);
  DirectoryListBox1->SetFileList(FileListBox1);
  sonelka::SetItemHeight(DirectoryListBox1, 16);
  FileListBox1->SetMask("*.wav");
  sonelka::SetItemHeight(FileListBox1, 13);
  sonelka::SetItemHeight(ListBox1, 13);
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  // Every row has the same height: long lists need not measure each one.
  ListBox1->setUniformItemSizes(true);
  // The full range is 20 steps of 100. Single and page step are equal, so an arrow and a click
  // beside the slider move it equally far.
  VolumeBar->setRange(0, 2000);
  VolumeBar->setSingleStep(100);
  VolumeBar->setPageStep(100);
  VolumeBar->setFocusPolicy(Qt::StrongFocus);  // it takes its place in the tab order

  QWidget* tabOrder[] = {DriveComboBox1, DirectoryListBox1, FileListBox1, ListBox1,    AddButton,
                         DelButton,      Button5,           DelAllButton, StartButton, PauseButton,
                         StopButton,     WeiterButton,      VolumeBar,    HelpButton};
  // Each call links one pair, so the pairs overlap and run from front to back: 14 controls take 13
  // calls. Starting at 1 keeps i - 1 inside the array.
  for (size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
  DriveComboBox1->setFocus();
}

// Only growing moves anything: at the first size, or below it, every
// control keeps its place. The file list grows downwards, the playlist
// downwards and to the right, and the total keeps ending where it ends.
void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A resize event that arrives before CreateControls has made these three would otherwise go
  // through a null pointer.
  if (!FileListBox1 || !ListBox1 || !CdTotalLabel) return;
  const int wider = std::max(0, width() - kFirstSize.width());
  const int taller = std::max(0, height() - kFirstSize.height());
  // Both lists are computed from their first places, not their current ones, so repeated events
  // never add up and shrinking the window brings them back. At 537 x 479 both surpluses are 100:
  // this list becomes 153 x 301, the playlist 261 x 301.
  FileListBox1->setGeometry(kFileList.adjusted(0, 0, 0, taller));
  ListBox1->setGeometry(kPlaylist.adjusted(0, 0, wider, taller));
  // Must follow the playlist's new geometry, whose right edge it reads; with 100 pixels more the
  // width goes from 95 to 195.
  CdTotalLabel->setGeometry(kTotalLeft, 152, ListBox1->geometry().right() + 1 - kTotalLeft, 13);
}

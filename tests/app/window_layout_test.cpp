// The main window as laid out: controls, captions, hints, order, idle state.
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>

#include "WindowFixture.h"

namespace {

// One expected control. The caption is compared only for buttons, so the rows of the lists, the
// combo box and the scroll bar leave it empty.
struct ControlCase {
  // Looked up as the Qt object name, so it must match the name set on the control exactly.
  const char* name;
  const char* kind;  // Qt class the control is, or derives from
  QRect geometry;
  QString caption;
  QString hint;
};

// Geometry is x, y, width, height within the form. The four playback buttons are 33 wide but stand
// 32 apart (280, 312, 344, 376), so neighbours share one pixel column.
const ControlCase kControls[] = {
    {"DriveComboBox1", "QComboBox", {16, 24, 153, 19}, "", "Kick - Laufwerksauswahl"},
    {"DirectoryListBox1", "QListWidget", {16, 64, 153, 81}, "", "Doppelklick - Verzeichniswechsel"},
    {"FileListBox1", "QListWidget", {16, 168, 153, 201}, "", "Doppelklick Übernehmen"},
    {"ListBox1", "QListWidget", {264, 168, 161, 201}, "", "Titel"},
    {"AddButton", "QPushButton", {192, 200, 49, 33}, ">>", "Auswahl übernehmen"},
    {"DelButton", "QPushButton", {192, 256, 49, 33}, "Del", "Eintrag löschen"},
    {"Button5", "QPushButton", {312, 16, 65, 33}, "Win-Mixer", "Startet den Windows-Mixer"},
    {"DelAllButton", "QPushButton", {192, 312, 49, 33}, "Del All", "Liste Löschen"},
    {"StartButton", "QPushButton", {280, 104, 33, 33}, "", "Wiedergabe starten"},
    {"PauseButton", "QPushButton", {312, 104, 33, 33}, "", "Pause"},
    {"StopButton", "QPushButton", {344, 104, 33, 33}, "", "Wiedergabe Stoppen"},
    {"WeiterButton", "QPushButton", {376, 104, 33, 33}, "", "nächstes Stück"},
    {"VolumeBar", "QScrollBar", {280, 64, 129, 21}, "", "Lautstärke"},
    {"HelpButton", "QPushButton", {208, 16, 25, 25}, "", "Über ..."},
};

// Labels are checked by position and text only; their size is not compared.
struct LabelCase {
  const char* name;
  QPoint place;
  QString caption;
};

const LabelCase kLabels[] = {{"Label1", {16, 8}, "Laufwerk"},
                             {"Label2", {16, 48}, "Verzeichnis"},
                             {"Label3", {16, 152}, "Wave-Dateien"},
                             {"Label4", {264, 152}, "Abspielliste"}};

}  // namespace

// Controls are found by object name rather than through the form's members, which ties both the
// names and the layout to the tables above.
TEST_F(WindowTest, ControlsHaveTheirKindPlaceCaptionAndHint) {
  TForm1& form = Open(false);
  for (const ControlCase& c : kControls) {
    SCOPED_TRACE(c.name);
    auto* control = form.findChild<QWidget*>(c.name);
    // Ends the whole test, not just this round of the loop, since the pointer is dereferenced
    // below.
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->inherits(c.kind));
    EXPECT_EQ(control->geometry(), c.geometry);
    EXPECT_EQ(control->toolTip(), c.hint);
    // The cast gives null for anything that is not a button, and the caption check is then
    // skipped.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      EXPECT_EQ(button->text(), c.caption);
    }
  }
  for (const LabelCase& c : kLabels) {
    SCOPED_TRACE(c.name);
    auto* label = form.findChild<QLabel*>(c.name);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->pos(), c.place);
    EXPECT_EQ(label->text(), c.caption);
    EXPECT_TRUE(label->toolTip().isEmpty());
    // A label that took focus would also turn up as an extra stop in the tab order.
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
  }
  // The declared members are the very controls found by name.
  EXPECT_EQ(form.findChild<QWidget*>("HelpButton"), form.HelpButton);
  EXPECT_EQ(form.findChild<QWidget*>("DriveComboBox1"), form.DriveComboBox1);
}

// Checks the frame first and then resizes the form three times: smaller, larger and back to 437 by
// 379. The geometries saved before the first resize are the reference for all three.
TEST_F(WindowTest, WindowCaptionHintPlaceAndFrame) {
  TForm1& form = Open();
  EXPECT_EQ(form.objectName(), "Form1");
  EXPECT_EQ(form.windowTitle(), "Sonelka 2.01");
  EXPECT_EQ(form.toolTip(), "Sonelka für Audio-CD-Brenner ...");
  EXPECT_EQ(form.pos(), QPoint(218, 124));
  EXPECT_EQ(form.size(), QSize(437, 379));
  const Qt::WindowFlags flags = form.windowFlags();
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_EQ(form.font().pointSize(), 8);
  EXPECT_EQ(form.font().styleHint(), QFont::SansSerif);
  EXPECT_EQ(form.windowIcon().pixmap(32, 32).size(), QSize(32, 32));

  // Smaller than at first, every control stays where it was; larger, only
  // the file list and the playlist grow, and back at the first size all is
  // as it was.
  const QRect files = form.FileListBox1->geometry();
  const QRect playlist = form.ListBox1->geometry();
  const QRect buttons = form.AddButton->geometry();
  // Below the first size in both directions, where a plain stretch rule would shrink the lists.
  form.resize(300, 200);
  EXPECT_EQ(form.FileListBox1->geometry(), files);
  EXPECT_EQ(form.ListBox1->geometry(), playlist);
  form.resize(437 + 100, 379 + 50);
  // adjusted moves only the right and bottom edges here. The file list goes from 153 x 201 to 153
  // x 251, and the playlist below from 161 x 201 to 261 x 251.
  EXPECT_EQ(form.FileListBox1->geometry(), files.adjusted(0, 0, 0, 50));
  EXPECT_EQ(form.ListBox1->geometry(), playlist.adjusted(0, 0, 100, 50));
  // The label has to follow the playlist's right edge, which at this width lies at 264 + 261 - 1 =
  // 524.
  EXPECT_EQ(form.CdTotalLabel->geometry().right(), form.ListBox1->geometry().right());
  EXPECT_EQ(form.AddButton->geometry(), buttons);
  // Shows that growth is worked out from the first size and does not add up over several resizes.
  form.resize(437, 379);
  EXPECT_EQ(form.FileListBox1->geometry(), files);
  EXPECT_EQ(form.ListBox1->geometry(), playlist);
}

// Follows Qt's focus chain from one named control to the next. The chain includes disabled
// widgets, so the buttons that are disabled when idle are still checked in their place.
TEST_F(WindowTest, TabOrderFollowsTheLayoutAndStartsAtTheDriveBox) {
  TForm1& form = Open();
  const char* order[] = {"DriveComboBox1", "DirectoryListBox1", "FileListBox1", "ListBox1",
                         "AddButton",      "DelButton",         "Button5",      "DelAllButton",
                         "StartButton",    "PauseButton",       "StopButton",   "WeiterButton",
                         "VolumeBar",      "HelpButton"};
  QWidget* widget = form.findChild<QWidget*>(order[0]);
  for (size_t i = 1; i < std::size(order); ++i) {
    // Walk the focus chain past the controls' own inner widgets.
    QWidget* next = widget->nextInFocusChain();
    // Unnamed helpers and widgets that take no focus, such as the labels, are passed over. The
    // chain is a ring, so the loop comes to an end once it meets any named control with a focus
    // policy.
    while (next->objectName().isEmpty() || next->focusPolicy() == Qt::NoFocus) {
      next = next->nextInFocusChain();
    }
    EXPECT_EQ(next->objectName(), order[i]) << "after " << order[i - 1];
    // Goes on from the widget really found, not from the expected one, so a single misplaced
    // control can cause several mismatches in a row.
    widget = next;
  }
  // focusWidget reports the form's own focus child, which does not need the window to be active.
  EXPECT_EQ(form.focusWidget(), form.DriveComboBox1);
}

// Nothing is playing and nothing is listed yet: flags are zero, no stream buffer exists, and the
// controls that need a playlist or a running title are disabled.
TEST_F(WindowTest, CreationLeavesTheIdleState) {
  TForm1& form = Open(false);
  EXPECT_EQ(form.CurrentIndex, 0);
  EXPECT_EQ(form.DirTracking, 0);
  EXPECT_EQ(form.SoundOpen, 0);
  EXPECT_EQ(form.Paused, 0);
  EXPECT_EQ(form.UserStopped, 0);
  EXPECT_EQ(form.StreamBuffer, nullptr);
  EXPECT_TRUE(form.CurrentFile.empty());

  const std::initializer_list<QWidget*> on = {
      form.DriveComboBox1, form.DirectoryListBox1, form.FileListBox1, form.ListBox1,
      form.AddButton,      form.Button5,           form.HelpButton};
  const std::initializer_list<QWidget*> off = {
      form.DelAllButton, form.DelButton,    form.StartButton, form.StopButton,
      form.PauseButton,  form.WeiterButton, form.VolumeBar};
  for (QWidget* control : on)
    EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
  for (QWidget* control : off)
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  EXPECT_EQ(form.VolumeBar->minimum(), 0);
  // With steps of 100 the range is 20 steps long, and the bar starts at its upper end even though
  // it is still disabled.
  EXPECT_EQ(form.VolumeBar->maximum(), 2000);
  EXPECT_EQ(form.VolumeBar->singleStep(), 100);
  EXPECT_EQ(form.VolumeBar->pageStep(), 100);
  EXPECT_EQ(form.VolumeBar->value(), 2000);
  EXPECT_EQ(form.VolumeBar->orientation(), Qt::Horizontal);
}

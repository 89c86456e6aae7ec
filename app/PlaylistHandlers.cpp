// The playlist's and the transport buttons' handlers, and what each leaves
// enabled. Main thread only.
#include <QPushButton>
#include <QScrollBar>

#include "app/FileListBox.h"
#include "app/PlaylistCommands.h"
#include "app/PlaylistInput.h"
#include "app/QelMMP2.h"
#include "platform/qt/QtMessageBox.h"

namespace {

// The selected row of a single-selection list, or -1.
int SelectedRow(const QListWidget* list) {
  const int row = list->currentRow();
  return row >= 0 && list->item(row)->isSelected() ? row : -1;
}

}  // namespace

void TForm1::ConnectPlaylistHandlers() {
  // Every entry goes through the standard error display: nothing a handler
  // raises reaches the event loop.
  const auto bind = [this](QPushButton* button, void (TForm1::*handler)(QObject*)) {
    connect(button, &QPushButton::clicked, this, [this, button, handler] {
      platform::qt::RunHandler([&] {
        // Every button but those that edit the list ends a preview first.
        if (button != AddButton && button != DelButton) player_.EndPreview();
        (this->*handler)(button);
      });
    });
  };
  bind(StartButton, &TForm1::FileListBox1DblClick);
  bind(AddButton, &TForm1::AddButtonClick);
  bind(DelButton, &TForm1::DelButtonClick);
  bind(DelAllButton, &TForm1::DelAllButtonClick);
  bind(PauseButton, &TForm1::PauseButtonClick);
  bind(StopButton, &TForm1::StopButtonClick);
  bind(WeiterButton, &TForm1::WeiterButtonClick);
  connect(FileListBox1, &TFileListBox::DblClick, this,
          [this] { platform::qt::RunHandler([this] { AddButtonClick(FileListBox1); }); });
  connect(VolumeBar, &QScrollBar::valueChanged, this,
          [this] { platform::qt::RunHandler([this] { VolumeBarChange(VolumeBar); }); });
}

sonelka::PlaylistActions TForm1::PlaylistActions() {
  sonelka::PlaylistActions actions;
  actions.AddFromFileList = [this] { AddButtonClick(FileListBox1); };
  actions.DeleteSelected = [this] {
    // As the button: a disabled "Del" takes no input.
    if (DelButton->isEnabled()) DelButtonClick(DelButton);
  };
  actions.MoveSelected = [this](int step) { Commands().MoveSelected(step); };
  actions.MoveEntry = [this](int from, int to) { MoveEntry(from, to); };
  actions.AddTitle = [this](const QString& title) { AddTitle(title); };
  actions.AddPaths = [this](const QStringList& paths) { Commands().AddPaths(paths); };
  return actions;
}

sonelka::PlaylistWindow TForm1::PlaylistWindow() {
  sonelka::PlaylistWindow window;
  window.Window = this;
  window.Playlist = ListBox1;
  window.Info = &Playlist();
  window.MoveEntry = [this](int from, int to) { MoveEntry(from, to); };
  window.AddTitle = [this](const QString& title) { AddTitle(title); };
  window.HeardIn = [this](const std::string& path) -> std::optional<std::int64_t> {
    if (path != CurrentFile) return std::nullopt;
    return player_.HeardFrame();
  };
  window.PreviewClip = [this](const std::function<std::string(const std::string&)>& write) {
    player_.PreviewClip(write);
  };
  window.StopAndClear = [this] {
    if (StopButton->isEnabled()) StopButton->click();
    if (DelAllButton->isEnabled()) DelAllButton->click();
  };
  return window;
}

void TForm1::FileListBox1DblClick(QObject*) {
  player_.Start();
  ShowButtonsAfter(ButtonEvent::Started);
}

void TForm1::AddButtonClick(QObject*) {
  const QString file = FileListBox1->FileName();
  if (file.isEmpty()) return;
  AddTitle(file);
}

void TForm1::AddTitle(const QString& file) {
  ListBox1->addItem(file);
  ShowButtonsAfter(ButtonEvent::Added);
}

void TForm1::DelButtonClick(QObject*) {
  const int row = SelectedRow(ListBox1);
  if (row < 0 || row >= ListBox1->count()) return;
  // CurrentIndex stays: the title that plays goes on, even if it is this one.
  delete ListBox1->takeItem(row);
  if (ListBox1->count() == 0) CloseSound();
  ShowButtonsAfter(ButtonEvent::Deleted);
}

void TForm1::DelAllButtonClick(QObject*) {
  ListBox1->clear();
  player_.ListEmptied();
  ShowButtonsAfter(ButtonEvent::DeletedAll);
}

void TForm1::PauseButtonClick(QObject*) {
  player_.Pause();
  ShowButtonsAfter(ButtonEvent::Stopped);
}

void TForm1::StopButtonClick(QObject*) {
  player_.Stop();
  ShowButtonsAfter(ButtonEvent::Stopped);
}

void TForm1::WeiterButtonClick(QObject*) {
  // A title that moves on by its stop notification leaves the window
  // offering Pause and Stop until then; anything else moves on at once.
  const bool movesByItself = player_.StopForNext();
  ShowButtonsAfter(ButtonEvent::NextPressed);
  if (!movesByItself) ShowAdvance(player_.NextNow());
}

void TForm1::VolumeBarChange(QObject*) {
  if (VolumeBar->isEnabled()) player_.ApplyVolume();
}

// "Übergang anhören": the end of the previous title, the pause the disc puts
// between the two and the start of the selected title, written to a
// temporary file and played through a title's own sound set-up and volume.
// Neither CurrentIndex nor the entries change; afterwards the window is as
// after Stop. Main thread only.
#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <utility>

#include "app/PathText.h"
#include "app/PlaylistInfo.h"
#include "app/QelMMP2.h"
#include "app/TransitionClip.h"
#include "dsound/DSound.h"
#include "platform/Exception.h"
#include "platform/MessageHook.h"
#include "platform/qt/QtMessageBox.h"
#include "sound/TDSoundStreamBuffer.h"

void TForm1::ConnectPreview() {
  auto* action = new QAction("Übergang anhören", ListBox1);
  action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  action->setShortcutContext(Qt::WindowShortcut);
  ListBox1->addAction(action);
  connect(action, &QAction::triggered, this, [this] {
    platform::qt::RunHandler([this] { PreviewTransition(ListBox1->currentRow()); });
  });
  // The playlist's context menu belongs to its commands; the preview joins
  // it, offered for an entry with one before it.
  if (auto* menu = ListBox1->findChild<QMenu*>()) {
    menu->addSeparator();
    menu->addAction(action);
    connect(menu, &QMenu::aboutToShow, action,
            [this, action] { action->setEnabled(ListBox1->currentRow() >= 1); });
  }
}

void TForm1::PreviewTransition(int row) {
  if (EndPreview()) return;  // a second request ends the first
  if (row < 1 || row >= ListBox1->count()) return;
  const bool wasOpen = IsTrue(SoundOpen);
  StopButtonClick(StopButton);
  auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/sonelka-XXXXXX");
  if (!folder->isValid()) {
    platform::ShowMessage("Übergang anhören: " + folder->errorString().toStdString());
    return;
  }
  const std::string clip = sonelka::PathBytes(folder->filePath("Übergang.wav"));
  const int pauseSeconds = Playlist().Pause() == disc::Pause::None ? 0 : 2;
  const auto path = [this](int entry) { return sonelka::PathBytes(ListBox1->item(entry)->text()); };
  const std::string failure =
      sonelka::WriteTransition(path(row - 1), path(row), pauseSeconds, clip);
  if (!failure.empty()) {
    platform::ShowMessage(failure);
    return;
  }
  CloseSound();
  previewFolder_ = std::move(folder);
  previewing_ = true;
  reopenAfterPreview_ = wasOpen;
  try {
    PlayPreview(clip);
  } catch (...) {
    EndPreview();
    throw;
  }
}

// The set-up of OpenTitle and the start of StartPlay, for the clip in
// place of the current title.
void TForm1::PlayPreview(const std::string& clip) {
  if (!OpenSound(clip, -1)) {
    EndPreview();
    return;
  }
  if (loadFailureShown_) {
    EndPreview();
    return;
  }
  StreamBuffer->Rewind();
  const HRESULT played = StreamBuffer->Play(DSBPLAY_LOOPING);
  if (FAILED(played)) throw Exception(FormatDSError("Play", played));
  // Stop, Pause and Next end the preview, as they end a title.
  ShowButtonsAfter(ButtonEvent::Started);
}

bool TForm1::EndPreview() {
  if (!previewing_) return false;
  previewing_ = false;
  CloseSound();
  previewFolder_.reset();
  // After Stop the current title stands open, ready to start from its
  // beginning; the selection stays where the user left it.
  if (std::exchange(reopenAfterPreview_, false) && CurrentIndex < ListBox1->count()) {
    const int selected = ListBox1->currentRow();
    try {
      OpenTitle();
    } catch (...) {
      CloseSound();  // Start tries it afresh and tells why it fails
    }
    ListBox1->setCurrentRow(selected);
  }
  ShowButtonsAfter(ButtonEvent::Stopped);
  return true;
}

// "Übergang anhören" in the window: its key and its place in the playlist's
// context menu; the player plays it. Main thread only.
#include <QAction>
#include <QListWidget>
#include <QMenu>

#include "app/PlaylistInfo.h"
#include "app/QelMMP2.h"
#include "platform/qt/QtMessageBox.h"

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
  player_.PreviewTransition(row, Playlist().Pause() == disc::Pause::None ? 0 : 2);
}

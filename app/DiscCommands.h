#pragma once
// The disc as a document, "CD bearbeiten…" (Ctrl+D), and from the playlist
// to the burner: "Für das Brennen exportieren…" (Ctrl+E)
// and "Brennen…" (Ctrl+B), keys of the window and entries of the playlist's
// context menu, and "CD prüfen…" in that menu. Each opens a dialog of its own (ExportDialog,
// BurnDialog); the work runs off the main thread there. Main thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/PlayerHooks.h"
#include "disc/DiscModel.h"

class QMenu;
class QWidget;

namespace sonelka {

class DiscWindow;
class PlaylistInfo;

// The 44,100 Hz frames the window counted of each title, for the export;
// empty unless every title's length is known.
std::vector<std::int64_t> CountedFrames(const disc::DiscModel& disc);

class DiscCommands : public QObject {
  Q_OBJECT

 public:
  // Adds its actions to window (its keys wherever the focus is in it) and
  // to menu (the playlist's context menu); the dialogs open over window.
  DiscCommands(QWidget* window, PlaylistInfo& playlist, QMenu* menu, QObject* parent);
  // Closes the disc window: it works on the playlist's disc, which the
  // window's form destroys before its children.
  ~DiscCommands() override;

  // What the disc window's "M" marks: the frame heard now of a file.
  void SetPlayer(PlayerHooks player) { player_ = std::move(player); }
  // Opens the disc window, or brings the one open to the front.
  void EditDisc();
  DiscWindow* Editor() const;
  // Asks for a folder, then opens the export dialog for it.
  void ExportDialog();
  // The export dialog for a folder already chosen.
  void ExportTo(const QString& folder);
  // Has playback stopped (stopPlayback), then opens the burn dialog.
  void Burn();
  // "CD prüfen…": the disc in a drive, or an image, against the list.
  void VerifyDialog();

 signals:
  // The burner wants the disc's files and the machine to itself: the
  // window stops playback as Stop does.
  void stopPlayback();

 private:
  bool SayIfEmpty() const;

  QWidget* window_;
  PlaylistInfo& playlist_;
  QString lastFolder_;
  QPointer<DiscWindow> editor_;
  PlayerHooks player_;
};

}  // namespace sonelka

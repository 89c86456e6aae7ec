#pragma once
// From the playlist to the burner: "Für das Brennen exportieren…" (Ctrl+E)
// and "Brennen…" (Ctrl+B), keys of the window and entries of the playlist's
// context menu. Each opens a dialog of its own (ExportDialog, BurnDialog);
// the work runs off the main thread there. Main thread only.
#include <QObject>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "disc/Disc.h"
#include "disc/Layout.h"

class QMenu;
class TForm1;

namespace sonelka {

// The playlist as the export takes it.
struct DiscList {
  std::vector<std::string> Paths;  // in order, as the player opens them
  disc::Pause Pause = disc::Pause::TwoSeconds;
  // The 44,100 Hz frames the window counted; empty unless every title's
  // length is known.
  std::vector<std::int64_t> Frames;
};

// The disc's choices as the playlist holds them: its titles and its pause.
disc::DiscChoices ChoicesOf(const DiscList& list);

class DiscCommands : public QObject {
  Q_OBJECT

 public:
  // Adds its actions to the form and to menu (the playlist's context menu).
  DiscCommands(TForm1* form, QMenu* menu, QObject* parent);

  DiscList List() const;
  // Asks for a folder, then opens the export dialog for it.
  void ExportDialog();
  // The export dialog for a folder already chosen.
  void ExportTo(const QString& folder);
  // Has playback stopped (stopPlayback), then opens the burn dialog.
  void Burn();

 signals:
  // The burner wants the disc's files and the machine to itself: the
  // window stops playback as Stop does.
  void stopPlayback();

 private:
  bool SayIfEmpty() const;

  TForm1* form_;
  QString lastFolder_;
};

}  // namespace sonelka

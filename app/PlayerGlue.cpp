// The window and its player: the playlist as the player reads it, and the
// player's reports shown where the window shows everything, in its buttons.
// Main thread only.
#include <QListWidget>

#include "app/PathText.h"
#include "app/PlaylistInfo.h"
#include "app/QelMMP2.h"

int TForm1::Titles::Count() const { return form_.ListBox1->count(); }

std::string TForm1::Titles::PathAt(int row) const {
  return sonelka::PathBytes(form_.ListBox1->item(row)->text());
}

int TForm1::Titles::Selected() const { return form_.ListBox1->currentRow(); }

void TForm1::Titles::Select(int row) { form_.ListBox1->setCurrentRow(row); }

TitleSpan TForm1::Titles::SpanAt(int row) const {
  const disc::ModelTitle* title =
      form_.Playlist().Disc().Find(sonelka::PlaylistInfo::IdOf(form_.ListBox1->item(row)));
  if (!title) return {};
  return {title->Choice.Source.First, title->Choice.Source.Frames};
}

void TForm1::ConnectPlayer() {
  connect(&player_, &sonelka::Player::soundOpenChanged, this,
          [this](bool open) { ShowSoundOpen(open); });
  connect(&player_, &sonelka::Player::stopped, this,
          [this] { ShowButtonsAfter(ButtonEvent::Stopped); });
  connect(&player_, &sonelka::Player::started, this,
          [this] { ShowButtonsAfter(ButtonEvent::Started); });
}

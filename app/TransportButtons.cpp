// The one place that decides which transport and playlist buttons are
// enabled, from what just happened. Main thread only.
#include <QPushButton>
#include <QScrollBar>

#include "app/QelMMP2.h"

namespace {

void Enable(std::initializer_list<QWidget*> controls, bool enabled) {
  for (QWidget* control : controls) control->setEnabled(enabled);
}

}  // namespace

void TForm1::ShowButtonsAfter(ButtonEvent event) {
  const int titles = ListBox1->count();
  switch (event) {
    case ButtonEvent::Created:
    case ButtonEvent::DeletedAll:
      Enable({DelAllButton, DelButton, StartButton, StopButton, PauseButton, WeiterButton}, false);
      return;
    case ButtonEvent::Started:
      StartButton->setEnabled(false);
      Enable({StopButton, PauseButton}, true);
      WeiterButton->setEnabled(titles > 1);
      return;
    case ButtonEvent::Added: {
      Enable({DelAllButton, DelButton}, true);
      const bool playing = player_.Playing();
      StartButton->setEnabled(!playing);
      Enable({StopButton, PauseButton}, playing);
      WeiterButton->setEnabled(titles > 1);
      return;
    }
    case ButtonEvent::Deleted:
      if (titles == 0) Enable({DelAllButton, DelButton, PauseButton, StopButton}, false);
      // Start and Next stay off where they were off.
      if (StartButton->isEnabled()) StartButton->setEnabled(titles > 0);
      if (WeiterButton->isEnabled()) WeiterButton->setEnabled(titles > 1);
      return;
    case ButtonEvent::Stopped:
      StartButton->setEnabled(titles > 0);
      Enable({StopButton, PauseButton, WeiterButton}, false);
      return;
    case ButtonEvent::NextPressed:
      StartButton->setEnabled(false);
      Enable({StopButton, PauseButton}, titles > 0);
      WeiterButton->setEnabled(titles > 1);
      return;
  }
}

void TForm1::ShowAdvance(sonelka::Player::Advance advance) {
  using Advance = sonelka::Player::Advance;
  // Playing keeps the buttons of playback; an empty list has them off.
  if (advance == Advance::NoSetUp || advance == Advance::AllFailed) {
    ShowButtonsAfter(ButtonEvent::Stopped);
  }
}

void TForm1::ShowSoundOpen(bool open) { VolumeBar->setEnabled(open); }

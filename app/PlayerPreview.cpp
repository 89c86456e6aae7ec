// "Übergang anhören", the player's preview mode: the end of the previous
// title, the pause the disc puts between the two and the start of the
// selected title, written to a temporary file and played through a title's
// own sound set-up and volume. Neither CurrentIndex nor the entries change;
// afterwards the player is as after Stop. Main thread only.
#include <QDir>
#include <QTemporaryDir>
#include <utility>

#include "app/PathText.h"
#include "app/Player.h"
#include "app/TransitionClip.h"
#include "dsound/DSound.h"
#include "platform/Exception.h"
#include "platform/MessageHook.h"
#include "sound/TDSoundStreamBuffer.h"

namespace sonelka {

void Player::PreviewTransition(int row, int pauseSeconds) {
  if (EndPreview()) return;  // a second request ends the first
  if (row < 1 || row >= titles_.Count()) return;
  const std::string from = titles_.PathAt(row - 1), to = titles_.PathAt(row);
  PreviewClip(
      [&](const std::string& clip) { return WriteTransition(from, to, pauseSeconds, clip); });
}

void Player::PreviewClip(const std::function<std::string(const std::string& clip)>& write) {
  if (EndPreview()) return;
  const bool wasOpen = IsTrue(SoundOpen);
  Stop();
  emit stopped();
  auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/sonelka-XXXXXX");
  if (!folder->isValid()) {
    platform::ShowMessage("Übergang anhören: " + folder->errorString().toStdString());
    return;
  }
  const std::string clip = PathBytes(folder->filePath("Übergang.wav"));
  const std::string failure = write(clip);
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
void Player::PlayPreview(const std::string& clip) {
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
  emit started();
}

bool Player::EndPreview() {
  if (!previewing_) return false;
  previewing_ = false;
  CloseSound();
  previewFolder_.reset();
  // After Stop the current title stands open, ready to start from its
  // beginning; the selection stays where the user left it.
  if (std::exchange(reopenAfterPreview_, false) && CurrentIndex < titles_.Count()) {
    const int selected = titles_.Selected();
    try {
      OpenTitle();
    } catch (...) {
      CloseSound();  // Start tries it afresh and tells why it fails
    }
    titles_.Select(selected);
  }
  emit stopped();
  return true;
}

}  // namespace sonelka

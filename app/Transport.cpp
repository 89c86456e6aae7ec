// Opening, starting, pausing, stopping and closing the current title, and
// the stream buffer's notifications, which refill it and move the playlist
// on. Main thread only: BufferNotify comes in through the notification
// thread's synchronized step.
#include <QPushButton>
#include <QScrollBar>

#include "app/PathText.h"
#include "app/QelMMP2.h"
#include "dsound/DSound.h"
#include "platform/Exception.h"
#include "platform/MessageHook.h"
#include "sound/TDSoundStreamBuffer.h"

namespace {

enum : std::int32_t { kFirstHalfPlayed = 0, kSecondHalfPlayed = 1, kStopped = 2, kUnexpected = 3 };

// Shown for a title whose sound card or sound server went away under it.
constexpr const char* kOutputLost = "Die Tonausgabe ist nicht mehr verfügbar.";

// Whether the device itself stopped a buffer the engine still plays: it
// does so only when its sound card or server is gone. Unknown counts as no.
bool StoppedByTheDevice(const TDSoundStreamBuffer& buffer) {
  DWORD status = 0;
  return buffer.BufferObject && buffer.BufferObject->GetStatus(&status) == DS_OK &&
         (status & DSBSTATUS_PLAYING) == 0;
}

std::string EntryPath(const QListWidgetItem* entry) { return sonelka::PathBytes(entry->text()); }

// What a failure raised by the engine says; any exception, not only ours.
std::string CurrentExceptionText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unbekannter Fehler";
  }
}

}  // namespace

void TForm1::CloseSound() {
  if (!IsTrue(SoundOpen)) return;
  SetSoundOpen(false);
  UserStopped = LongFalse;
  Paused = LongFalse;
  FreeSound();
}

void TForm1::OpenTitle() {
  if (IsTrue(SoundOpen)) CloseSound();
  if (ListBox1->count() == 0 || CurrentIndex >= ListBox1->count()) return;
  OpenSound(EntryPath(ListBox1->item(CurrentIndex)), CurrentIndex);
}

bool TForm1::OpenSound(const std::string& file, int rowToSelect) {
  try {
    if (!InitSound()) return false;
    loadFailureShown_ = false;
    CurrentFile = file;
    if (rowToSelect >= 0) ListBox1->setCurrentRow(rowToSelect);
    LoadTitle(this);
    // Also after a failed load: starting it then raises, and the set-up is
    // closed like that of any other title.
    StreamBuffer->SetOnNotify([this](platform::TObject* sender) { BufferNotify(sender); });
  } catch (...) {
    // All or nothing: a device left standing without SoundOpen would never
    // be freed and would refuse every later set-up (one device at a time).
    FreeSound();
    throw;
  }
  SetSoundOpen(true);
  ApplyVolume();
  return true;
}

void TForm1::StartPlay() {
  if (!IsTrue(SoundOpen)) {
    // Deletions can leave the index past the end of the list; Start then
    // begins with the first title, as the end of the last title does.
    if (CurrentIndex >= ListBox1->count()) CurrentIndex = 0;
    OpenTitle();
  }
  if (!IsTrue(SoundOpen)) return;
  if (!IsTrue(Paused)) StreamBuffer->Rewind();
  Paused = LongFalse;
  UserStopped = LongFalse;
  // A refused play would leave a silent window that shows a playing title;
  // raised, it is reported and passed over like any title that cannot play.
  const HRESULT played = StreamBuffer->Play(DSBPLAY_LOOPING);
  if (FAILED(played)) throw Exception(FormatDSError("Play", played));
}

void TForm1::StopSound() {
  if (IsTrue(SoundOpen)) StreamBuffer->Stop();
}

void TForm1::PauseSound() {
  if (!IsTrue(SoundOpen)) return;
  Paused = LongTrue;
  StopSound();
}

void TForm1::BufferNotify(platform::TObject* Sender) {
  auto* buffer = dynamic_cast<TDSoundStreamBuffer*>(Sender);
  // Only the open title's buffer has this handler; anything else is stale.
  if (!buffer || buffer != StreamBuffer || !IsTrue(SoundOpen)) return;
  switch (buffer->EventNo) {
    case kFirstHalfPlayed:
    case kSecondHalfPlayed:
      try {
        buffer->LoadNextChunk();
      } catch (...) {
        // Unrefilled, the buffer would repeat stale sound for ever.
        GoOnAfterFailedTitle(CurrentExceptionText());
        return;
      }
      failuresInARow_ = 0;  // this title streams
      return;
    case kStopped:
      // The preview's end leaves the window as after Stop.
      if (previewing_) {
        if (!buffer->Playing()) EndPreview();
        return;
      }
      if (IsTrue(UserStopped)) {
        UserStopped = LongFalse;  // the stop of Stop or Pause
        return;
      }
      // A Stop or Pause followed by Start at once leaves this stop behind
      // (its event stays signalled until the buffer plays again): the
      // buffer plays on, and the title is not over. Unless the device
      // stopped it itself: its card or server is gone.
      if (buffer->Playing()) {
        if (StoppedByTheDevice(*buffer)) GoOnAfterFailedTitle(kOutputLost);
        return;
      }
      failuresInARow_ = 0;
      ShowAdvance(AdvanceAndPlay());
      return;
    case kUnexpected:
      platform::ShowMessage("EventNo = 3");
      return;
    default:
      platform::ShowMessage("EventNo > 3");
  }
}

// After a title end, Next or a title that cannot play: the playlist moves
// one on (to the first title after the last) and that title starts in a
// new set-up. Titles that cannot play are passed over, each shown once.
// The caller shows the buttons for what happened.
TForm1::Advance TForm1::AdvanceAndPlay() {
  for (;;) {
    // Signed: an empty list, and an index at or past the last entry, give 0.
    const int last = ListBox1->count() - 1;
    CurrentIndex = CurrentIndex < last ? CurrentIndex + 1 : 0;
    if (ListBox1->count() <= 0) return Advance::EmptyList;
    CloseSound();
    std::string failure;
    try {
      StartPlay();
      // No set-up could be made: the next title would meet the same device.
      return IsTrue(SoundOpen) ? Advance::Playing : Advance::NoSetUp;
    } catch (...) {
      failure = loadFailureShown_ ? std::string() : CurrentExceptionText();
    }
    if (TitleFailed(failure) == TitleFailure::GiveUp) return Advance::AllFailed;
  }
}

// Closes the title that cannot play and shows why (nothing when textToShow
// is empty: loading has told already). After a whole round of failures the
// caller leaves the window stopped.
TForm1::TitleFailure TForm1::TitleFailed(const std::string& textToShow) {
  CloseSound();
  if (!textToShow.empty()) platform::ShowMessage(textToShow);
  if (++failuresInARow_ < ListBox1->count()) return TitleFailure::TryNext;
  failuresInARow_ = 0;
  return TitleFailure::GiveUp;
}

// A playing title that cannot go on: shown, and the next one plays, unless
// every title of the list failed in a row.
void TForm1::GoOnAfterFailedTitle(const std::string& textToShow) {
  if (TitleFailed(textToShow) == TitleFailure::GiveUp) {
    ShowButtonsAfter(ButtonEvent::Stopped);
  } else {
    ShowAdvance(AdvanceAndPlay());
  }
}

void TForm1::ShowAdvance(Advance advance) {
  // Playing keeps the buttons of playback; an empty list has them off.
  if (advance == Advance::NoSetUp || advance == Advance::AllFailed) {
    ShowButtonsAfter(ButtonEvent::Stopped);
  }
}

// Opening, starting, pausing, stopping and closing the current title, and
// the stream buffer's notifications, which refill it and move the playlist
// on. Main thread only: BufferNotify comes in through the notification
// thread's synchronized step.
#include "app/Player.h"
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

namespace sonelka {

void Player::CloseSound() {
  if (!IsTrue(SoundOpen)) return;
  SetSoundOpen(false);
  UserStopped = LongFalse;
  Paused = LongFalse;
  FreeSound();
}

void Player::OpenTitle() {
  if (IsTrue(SoundOpen)) CloseSound();
  if (titles_.Count() == 0 || CurrentIndex >= titles_.Count()) return;
  OpenSoundOf(titles_.PathAt(CurrentIndex), titles_.SpanAt(CurrentIndex), CurrentIndex);
}

bool Player::OpenSound(const std::string& file, int rowToSelect) {
  return OpenSoundOf(file, {}, rowToSelect);
}

bool Player::OpenSoundOf(const std::string& file, TitleSpan span, int rowToSelect) {
  try {
    if (!InitSound()) return false;
    loadFailureShown_ = false;
    CurrentFile = file;
    span_ = span;
    if (rowToSelect >= 0) titles_.Select(rowToSelect);
    LoadTitle(&owner_);  // the sender is the window, as for the buffer it owns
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

void Player::StartPlay() {
  if (!IsTrue(SoundOpen)) {
    // Deletions can leave the index past the end of the list; Start then
    // begins with the first title, as the end of the last title does.
    if (CurrentIndex >= titles_.Count()) CurrentIndex = 0;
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

void Player::StopSound() {
  if (IsTrue(SoundOpen)) StreamBuffer->Stop();
}

void Player::PauseSound() {
  if (!IsTrue(SoundOpen)) return;
  Paused = LongTrue;
  StopSound();
}

void Player::BufferNotify(platform::TObject* Sender) {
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
      Report(AdvanceAndPlay());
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
// The caller tells what happened.
Player::Advance Player::AdvanceAndPlay() {
  for (;;) {
    // Signed: an empty list, and an index at or past the last entry, give 0.
    const int last = titles_.Count() - 1;
    CurrentIndex = CurrentIndex < last ? CurrentIndex + 1 : 0;
    if (titles_.Count() <= 0) return Advance::EmptyList;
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
Player::TitleFailure Player::TitleFailed(const std::string& textToShow) {
  CloseSound();
  if (!textToShow.empty()) platform::ShowMessage(textToShow);
  if (++failuresInARow_ < titles_.Count()) return TitleFailure::TryNext;
  failuresInARow_ = 0;
  return TitleFailure::GiveUp;
}

// A playing title that cannot go on: shown, and the next one plays, unless
// every title of the list failed in a row.
void Player::GoOnAfterFailedTitle(const std::string& textToShow) {
  if (TitleFailed(textToShow) == TitleFailure::GiveUp) {
    emit stopped();
  } else {
    Report(AdvanceAndPlay());
  }
}

// An advance on its own (not asked by a button) tells the window when it
// left nothing playing; playing keeps the window as it is, and an empty
// list has nothing to offer.
void Player::Report(Advance advance) {
  if (advance == Advance::NoSetUp || advance == Advance::AllFailed) emit stopped();
}

void Player::SetSoundOpen(bool open) {
  SoundOpen = ToLongBool(open);
  emit soundOpenChanged(open);
}

void Player::ApplyVolume() {
  if (!StreamBuffer || !StreamBuffer->BufferObject) return;
  const HRESULT result = StreamBuffer->BufferObject->SetVolume(volume_());
  if (FAILED(result)) platform::ShowMessage("SetVolume: " + DSoundErrorText(result));
}

}  // namespace sonelka

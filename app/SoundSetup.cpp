// The sound set-up of one title: device, cooperative level, primary format,
// the stream buffer, and loading the current title with its three
// notifications. Main thread only.
#include <QPointer>

#include "app/Player.h"
#include "app/TitleStream.h"
#include "dsound/DSound.h"
#include "platform/Exception.h"
#include "platform/MessageHook.h"
#include "sound/TDSound.h"
#include "sound/TDSoundStreamBuffer.h"

namespace {

constexpr DWORD kTitleFlags = DSBCAPS_CTRLVOLUME;
constexpr DWORD kStreamingFlags =
    DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS;
constexpr DWORD kCapsSize = 20;

// The last byte of a stretch that ends at `end`; a one-byte buffer has no
// first half, and its position must not wrap round to the stop marker.
DWORD LastByteBefore(DWORD end) { return end > 0 ? end - 1 : 0; }

}  // namespace

bool LoadTitleFile(const std::string& FileName, TDSoundStreamBuffer* Buffer, DWORD Flags) {
  return LoadTitleFile(FileName, {}, Buffer, Flags);
}

bool LoadTitleFile(const std::string& FileName, TitleSpan Span, TDSoundStreamBuffer* Buffer,
                   DWORD Flags) {
  try {
    // As LoadFromFile, but a FLAC, MP3, ... file is read as it will be burnt.
    Buffer->LoadFromStream(sonelka::OpenTitleStream(FileName, Span.First, Span.Frames),
                           Flags | kStreamingFlags);
  } catch (const Exception& e) {
    platform::ShowMessage(e.Message());
    return false;
  }
  return true;
}

namespace sonelka {

bool Player::InitSound() {
  if (!DirectSoundInitialize(&owner_)) {
    platform::ShowMessage("Fehler beim Anlegen des DirectSound-Objekts.");
    // The device component exists all the same; left standing, it would
    // make every later attempt fail on the one-device rule.
    FreeSound();
    return false;
  }
  // The engine keeps this handler beyond the player's life; it must not
  // reach a destroyed player.
  OnMaxEventsExceeded = [player = QPointer<Player>(this)](platform::TObject* sender) {
    if (player) player->MaxEventsExceeded(sender);
  };
  if (!CheckResult("Setzen der Kooperationsebene",
                   DSoundObject->SetCooperativeLevel(window_, DSSCL_PRIORITY))) {
    FreeSound();
    return false;
  }
  // A refused primary format only costs a conversion; the title still plays.
  CheckResult("Primäres Format setzen (unkritisch)", SetPrimaryBufferFormat(2, 16, 44100));
  CurrentFile.clear();
  StreamBuffer = new TDSoundStreamBuffer(&owner_);
  StreamBuffer->OnRestore = [this](platform::TObject* sender) { LoadTitle(sender); };
  return true;
}

void Player::FreeSound() {
  DirectSoundFinalize();
  StreamBuffer = nullptr;  // freed with the device
}

bool Player::CheckResult(const std::string& Context, HRESULT Result) {
  if (SUCCEEDED(Result)) return true;
  platform::ShowMessage(FormatDSError(Context, Result));
  return false;
}

void Player::LoadTitle(platform::TObject*) {
  if (!LoadTitleFile(CurrentFile, span_, StreamBuffer, kTitleFlags)) {
    loadFailureShown_ = true;
    return;
  }
  // A file the reader refused leaves no buffer object: nothing to notify.
  if (!StreamBuffer->BufferObject) return;
  DSBCAPS caps{};
  caps.dwSize = kCapsSize;
  if (FAILED(StreamBuffer->BufferObject->GetCaps(&caps))) return;
  // The order fixes EventNo: 0 the first half played, 1 the second, 2 the stop.
  const bool armed = StreamBuffer->AddNotification(LastByteBefore(caps.dwBufferBytes / 2)) >= 0 &&
                     StreamBuffer->AddNotification(LastByteBefore(caps.dwBufferBytes)) >= 0 &&
                     StreamBuffer->AddNotification(DSBPN_OFFSETSTOP) >= 0;
  // With one missing the others' EventNo would shift, and the stop would be
  // taken for a refill: the title plays without any, as without its caps.
  if (!armed) StreamBuffer->ClearNotification();
}

void Player::MaxEventsExceeded(platform::TObject*) {
  platform::ShowMessage("MaxEventsExceeded: LoopSound stopped");
}

}  // namespace sonelka

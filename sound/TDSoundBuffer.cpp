#include "sound/TDSoundBuffer.h"

#include <algorithm>
#include <limits>

#include "platform/Event.h"
#include "platform/Exception.h"
#include "platform/MessageHook.h"
#include "sound/TDSound.h"

namespace {

const std::string kLoadContext = "TDSoundBuffer.LoadFromStream";

void WakeDeviceThread() {
  if (DSoundComponent) DSoundComponent->WakeThread();
}

[[noreturn]] void RaiseNoBufferObject(const char* operation) {
  throw Exception(std::string("TDSoundBuffer.") + operation + ": BufferObject = nil");
}

}  // namespace

void CheckDSResult(const std::string& context, HRESULT result) {
  if (FAILED(result)) throw Exception(FormatDSError(context, result));
}

TDSoundBuffer::TDSoundBuffer(platform::TComponent* owner) : TComponent(owner) { InsertIntoOwner(); }

TDSoundBuffer::~TDSoundBuffer() {
  playing_ = false;  // no wake: the device drops us through the remove notice
  ReleaseBufferObject();
  for (auto& entry : Notifications) CloseHandle(entry->Event);
  Notifications.clear();
  if (NotifyObject) NotifyObject->Release();
  NotifyObject = nullptr;
  RemoveFromOwner();
}

void TDSoundBuffer::ReleaseBufferObject() {
  if (!BufferObject) return;
  BufferObject->Stop();
  BufferObject->Release();
  BufferObject = nullptr;
}

void TDSoundBuffer::SetPlaying(bool value) {
  playing_ = value;
  if (onNotify_) WakeDeviceThread();
}

void TDSoundBuffer::SetOnNotify(platform::TNotifyEvent handler) {
  const bool wake = playing_ && handler && !onNotify_ && !Notifications.empty();
  onNotify_ = std::move(handler);
  if (wake) WakeDeviceThread();
}

HRESULT TDSoundBuffer::ApplyNotificationPositions() {
  // Entries only exist while NotifyObject does; an empty list clears.
  if (!NotifyObject) return Notifications.empty() ? DS_OK : DSERR_NOINTERFACE;
  std::vector<DSBPOSITIONNOTIFY> positions;
  positions.reserve(Notifications.size());
  for (const auto& entry : Notifications) positions.push_back({entry->Position, entry->Event});
  return NotifyObject->SetNotificationPositions(static_cast<DWORD>(positions.size()),
                                                positions.data());
}

// Positions may change only while the device buffer is stopped.
void TDSoundBuffer::StopAndApply(bool wasPlaying, DWORD& status) {
  status = 0;
  if (wasPlaying) {
    BufferObject->GetStatus(&status);
    BufferObject->Stop();
  }
  const HRESULT applied = ApplyNotificationPositions();
  if (FAILED(applied))
    platform::ShowMessage("SetNotificationPositions: " + DSoundErrorText(applied));
}

void TDSoundBuffer::RestartIfPlaying(bool wasPlaying, DWORD status) {
  if (!wasPlaying) return;
  SetPlaying(true);
  BufferObject->Play(0, 0, (status & DSBSTATUS_LOOPING) ? DSBPLAY_LOOPING : 0);
}

std::int32_t TDSoundBuffer::AddNotification(DWORD position) {
  if (!BufferObject) RaiseNoBufferObject("AddNotification");
  if (!NotifyObject) {
    void* notify = nullptr;
    const HRESULT result = BufferObject->QueryInterface(IID_IDirectSoundNotify, &notify);
    if (FAILED(result)) {
      platform::ShowMessage(DSoundErrorText(result));
      return -1;
    }
    NotifyObject = static_cast<IDirectSoundNotify*>(notify);
  }
  Notifications.push_back(
      std::make_unique<TNotificationEntry>(TNotificationEntry{position, CreateEvent()}));
  const auto index = static_cast<std::int32_t>(Notifications.size() - 1);
  const bool wasPlaying = playing_;
  SetPlaying(false);
  DWORD status = 0;
  StopAndApply(wasPlaying, status);
  RestartIfPlaying(wasPlaying, status);
  return index;
}

void TDSoundBuffer::DeleteNotification(std::int32_t index) {
  if (!BufferObject) RaiseNoBufferObject("DeleteNotification");
  if (index < 0 || static_cast<std::size_t>(index) >= Notifications.size()) return;
  const bool wasPlaying = playing_;
  playing_ = false;
  auto entry = std::move(Notifications[index]);
  Notifications.erase(Notifications.begin() + index);
  if (entry->Position == DSBPN_OFFSETSTOP) stopOwed_ = false;  // its event goes
  DWORD status = 0;
  StopAndApply(wasPlaying, status);
  CloseHandle(entry->Event);
  entry.reset();
  RestartIfPlaying(wasPlaying, status);
}

void TDSoundBuffer::ClearNotification() {
  if (!BufferObject) RaiseNoBufferObject("ClearNotification");
  auto kept = onNotify_;
  SetOnNotify(nullptr);
  while (!Notifications.empty()) DeleteNotification(0);
  SetOnNotify(std::move(kept));
}

HRESULT TDSoundBuffer::Play(DWORD flags) {
  if (!BufferObject) RaiseNoBufferObject("Play");
  HRESULT result = BufferObject->Play(0, 0, flags);
  if (result == DSERR_BUFFERLOST) {
    if (SUCCEEDED(BufferObject->Restore())) {
      result = BufferObject->Play(0, 0, flags);
    } else if (OnRestore) {
      auto handler = OnRestore;  // it may replace OnRestore while it runs
      handler(this);
      if (BufferObject) result = BufferObject->Play(0, 0, flags);
    }
  }
  SetPlaying(result == DS_OK);
  return result;
}

void TDSoundBuffer::Stop() {
  if (!playing_) return;
  if (!BufferObject) RaiseNoBufferObject("Stop");
  // With the stop entry last the thread must keep waiting on our events,
  // so that the stop notification the device signals is still delivered.
  // Otherwise the wake-up goes out before the device stops, so the thread
  // rebuilds first and drops our events, stop entry included.
  if (onNotify_ && !Notifications.empty() && Notifications.back()->Position == DSBPN_OFFSETSTOP) {
    playing_ = false;
    stopOwed_ = true;
  } else {
    SetPlaying(false);
  }
  if (FAILED(BufferObject->Stop())) {
    // Still heard: called stopped, it would no longer be refilled, and no
    // stop notification would ever come.
    stopOwed_ = false;
    SetPlaying(true);
  }
}

void TDSoundBuffer::NotificationDelivered(std::int32_t index) {
  if (index >= 0 && static_cast<std::size_t>(index) < Notifications.size() &&
      Notifications[index]->Position == DSBPN_OFFSETSTOP) {
    stopOwed_ = false;
  }
}

void TDSoundBuffer::FillBufferDesc(DWORD flags, DSBUFFERDESC& desc) {
  desc = DSBUFFERDESC{};
  desc.dwSize = 20;
  desc.dwFlags = flags | DSBCAPS_STATIC;
  desc.dwBufferBytes = static_cast<DWORD>(WaveFile.DataSize);
  desc.lpwfxFormat = &WaveFile.Format;
}

void TDSoundBuffer::LoadFromStream(std::unique_ptr<platform::TStream> stream, DWORD flags) {
  WaveClose(WaveFile);
  if (!WaveOpen(std::move(stream), WaveFile)) return;
  if (playing_) {
    // The old device buffer is about to go; it must not play on unseen.
    SetPlaying(false);
    BufferObject->Stop();
  }
  DSBUFFERDESC desc;
  FillBufferDesc(flags, desc);
  IDirectSoundBuffer* created = nullptr;
  const HRESULT result = DSoundObject ? DSoundObject->CreateSoundBuffer(&desc, &created, nullptr)
                                      : DSERR_UNINITIALIZED;
  if (FAILED(result) && created) {
    created->Release();
    created = nullptr;
  }
  if (BufferObject) BufferObject->Release();
  BufferObject = created;
  CheckDSResult("Pufferobjekt anlegen", result);
  ClearNotification();
  if (NotifyObject) NotifyObject->Release();
  NotifyObject = nullptr;
  LoadBufferData();
}

void TDSoundBuffer::LoadBufferData() {
  if (!BufferObject) RaiseNoBufferObject("LoadBufferData");
  void* audio = nullptr;
  DWORD bytes = 0;
  void* unusedAudio = nullptr;
  DWORD unusedBytes = 0;
  CheckDSResult(kLoadContext + ": Lock", BufferObject->Lock(0, 0, &audio, &bytes, &unusedAudio,
                                                            &unusedBytes, DSBLOCK_ENTIREBUFFER));
  const auto wanted =
      static_cast<std::int32_t>(std::min<DWORD>(bytes, std::numeric_limits<std::int32_t>::max()));
  const std::int32_t read = WaveRead(WaveFile, wanted, audio);
  // The device takes the bytes at Unlock: a refused one leaves the buffer
  // silent, so it must not pass as loaded.
  CheckDSResult(kLoadContext + ": Unlock", BufferObject->Unlock(audio, bytes, nullptr, 0));
  if (read < 0 || static_cast<DWORD>(read) < bytes)
    throw Exception("EOF beim Lesen der Audiodaten");
}

void TDSoundBuffer::LoadFromFile(const std::string& fileName, DWORD flags) {
  LoadFromStream(std::make_unique<platform::TFileStream>(fileName), flags);
  WaveClose(WaveFile);  // the static buffer holds every byte now
}

#include "sound/TDSound.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/Exception.h"
#include "sound/TDSoundBuffer.h"
#include "sound/TDSoundThread.h"

IDirectSound* DSoundObject = nullptr;
TDSound* DSoundComponent = nullptr;
platform::TNotifyEvent OnMaxEventsExceeded;

namespace {

// Registered after the device's first DirectSoundCreate, so that it runs
// before the binding's own statics are torn down at exit.
void RegisterModuleShutdown() {
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(DirectSoundModuleShutdown); });
}

}  // namespace

TDSound::TDSound(platform::TComponent* owner) : TComponent(owner) {
  InsertIntoOwner();  // an existing device refuses us here
  Thread = TDSoundThread::Create();
  // Only a second device under another owner meets a held reference; it
  // would be lost when overwritten.
  DirectSoundModuleShutdown();
  DirectSoundCreate(nullptr, &DSoundObject, nullptr);
  RegisterModuleShutdown();
}

TDSound::~TDSound() {
  if (auto thread = Thread.lock()) thread->Shutdown();
  // Each buffer leaves Buffers through its remove notice.
  while (!Buffers.empty()) delete Buffers.back();
  DirectSoundModuleShutdown();
  if (DSoundComponent == this) DSoundComponent = nullptr;  // freed by its owner
  RemoveFromOwner();
}

void TDSound::WakeThread() {
  if (auto thread = Thread.lock()) SetEvent(thread->WakeEvent);
}

void TDSound::OwnerNotification(platform::TComponent* component, platform::TOperation operation) {
  TComponent::OwnerNotification(component, operation);
  if (component == this) return;
  const bool insert = operation == platform::TOperation::opInsert;
  if (dynamic_cast<TDSound*>(component)) {
    if (insert) throw Exception("Nur eine DSound-Komponente möglich!");
    return;
  }
  auto* buffer = dynamic_cast<TDSoundBuffer*>(component);
  if (!buffer) return;
  if (insert) {
    Buffers.push_back(buffer);
    return;
  }
  std::erase(Buffers, buffer);
  if (auto thread = Thread.lock()) thread->ForgetBuffer(buffer);
}

bool DirectSoundInitialize(platform::TComponent* owner) {
  DSoundComponent = new TDSound(owner);
  return DSoundObject != nullptr;
}

HRESULT SetPrimaryBufferFormat(WORD channels, WORD bits, DWORD rate) {
  if (!DSoundComponent) throw Exception("Use DirectSoundInitialize first");
  if (!DSoundObject) return DSERR_UNINITIALIZED;  // the device could not be opened
  DSBUFFERDESC desc{};
  desc.dwSize = 20;
  desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
  IDirectSoundBuffer* primary = nullptr;
  const HRESULT created = DSoundObject->CreateSoundBuffer(&desc, &primary, nullptr);
  if (FAILED(created)) return created;
  struct ReleaseOnReturn {
    IDirectSoundBuffer* buffer;
    ~ReleaseOnReturn() {
      if (buffer) buffer->Release();
    }
  } release{primary};

  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = bits;
  format.nBlockAlign = static_cast<WORD>((bits / 8) * channels);
  format.nAvgBytesPerSec = static_cast<DWORD>(format.nBlockAlign) * rate;
  return primary ? primary->SetFormat(&format) : DSERR_GENERIC;
}

void DirectSoundFinalize() {
  delete DSoundComponent;
  DSoundComponent = nullptr;
}

void DirectSoundModuleShutdown() {
  if (!DSoundObject) return;
  DSoundObject->Release();
  DSoundObject = nullptr;
}

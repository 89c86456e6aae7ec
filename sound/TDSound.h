#pragma once
// The sound device component and the engine's module state.
//
// At most one device exists per owner: it opens DirectSound, keeps the
// registry of the sound buffers built beside it under the same owner, and
// runs the notification thread that waits on their position events.
// Everything here runs in the main thread; the notification thread reaches
// the device only through DSoundComponent, inside its synchronized steps.
#include <memory>
#include <vector>

#include "dsound/DSound.h"
#include "platform/Component.h"

class TDSoundBuffer;
class TDSoundThread;

class TDSound : public platform::TComponent {
 public:
  // Raises "Nur eine DSound-Komponente möglich!" when the owner already has
  // a device; the existing one is left as it was.
  explicit TDSound(platform::TComponent* owner);
  // Stops the thread (without waiting), frees every registered buffer last
  // first, and releases DSoundObject.
  ~TDSound() override;

  // Has the notification thread rebuild its wait list. Only signals an
  // event; nothing happens once the thread has ended.
  void WakeThread();

  std::vector<TDSoundBuffer*> Buffers;  // main thread; in order of registration
  // The thread frees itself when its loop ends; the device only asks it to
  // stop, so it keeps no owning reference.
  std::weak_ptr<TDSoundThread> Thread;

 protected:
  void OwnerNotification(platform::TComponent* component, platform::TOperation operation) override;
};

// Module state; main thread.
extern IDirectSound* DSoundObject;                  // the device interface, or null
extern TDSound* DSoundComponent;                    // the one device, or null
extern platform::TNotifyEvent OnMaxEventsExceeded;  // sender: the thread

// Builds the device under owner and stores it in DSoundComponent; true when
// DirectSound was obtained. A refused construction leaves DSoundComponent
// unchanged and passes the exception on.
bool DirectSoundInitialize(platform::TComponent* owner);
// Sets the primary buffer's PCM format; returns the device's result code.
// Raises "Use DirectSoundInitialize first" without a device.
HRESULT SetPrimaryBufferFormat(WORD channels, WORD bits, DWORD rate);
// Frees the device in DSoundComponent (if any) and clears it.
void DirectSoundFinalize();
// Releases DSoundObject if it is still held; runs by itself at process exit.
void DirectSoundModuleShutdown();

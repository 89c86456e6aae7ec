#pragma once
// A secondary buffer of the software device. Its notification interface is
// the same object, sharing the reference count, as COM requires.
//
// Threads: any caller thread; the mixer reads the voice from the output's
// thread. Lock hands out a private copy of the locked range and Unlock
// commits it under the mixer lock, so the caller never writes memory the
// mixer is reading.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "dsound/DSound.h"
#include "dsound/detail/Mixer.h"
#include "dsound/detail/Voice.h"

namespace dsound::detail {

// Where a Lock request lands in a ring buffer of `size` bytes:
//
//   one region:   0 ....... offset [== bytes1 ==] ......... size
//   on wrap:      0 [= bytes2 =] ....... offset [== bytes1 ==] size
//
// The second region always starts at offset 0.
struct LockPlan {
  DWORD offset = 0;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
};

class SoftBuffer final : public ComObject<IDirectSoundBuffer, IDirectSoundNotify> {
 public:
  // Expects a supported format and a valid size; throws std::bad_alloc.
  SoftBuffer(std::shared_ptr<DeviceCore> core, const DSBUFFERDESC& desc);

  HRESULT QueryInterface(const GUID& iid, void** object) override;

  HRESULT GetCaps(DSBCAPS* caps) override;
  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
  HRESULT GetStatus(DWORD* status) override;
  HRESULT GetVolume(LONG* volume) override;
  HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
               DWORD* bytes2, DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD position) override;
  HRESULT SetFormat(const WAVEFORMATEX* format) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT Stop() override;
  HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) override;
  HRESULT Restore() override;

  HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) override;

 private:
  ~SoftBuffer() override;
  bool LockedRegionsMatch(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) const;

  const std::shared_ptr<DeviceCore> core_;
  const DWORD flags_;
  Voice voice_;  // guarded by core_'s mixer lock

  std::mutex callerMutex_;            // guards the lock window below
  std::vector<std::uint8_t> window_;  // the locked bytes: region 1, then region 2
  LockPlan locked_;
  bool isLocked_ = false;
};

}  // namespace dsound::detail

#pragma once
// The primary buffer: the device's output as a buffer object. Setting its
// format (with the priority level) is checked and accepted, but the output
// always runs at 44100 Hz, 16-bit stereo and every buffer is converted to
// that, so nothing changes. It holds no samples: locking and positioning it
// are refused.
#include <atomic>
#include <memory>

#include "dsound/DSound.h"
#include "dsound/detail/DeviceCore.h"

namespace dsound::detail {

class PrimaryBuffer final : public IDirectSoundBuffer {
 public:
  PrimaryBuffer(std::shared_ptr<DeviceCore> core, DWORD flags);

  HRESULT QueryInterface(const GUID& iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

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

 private:
  ~PrimaryBuffer() override = default;

  std::atomic<ULONG> refs_{1};
  const std::shared_ptr<DeviceCore> core_;
  const DWORD flags_;
};

}  // namespace dsound::detail

// The software device: IDirectSound over a mixer attached to the chosen output.
#include <atomic>
#include <memory>
#include <new>

#include "dsound/DSound.h"
#include "dsound/detail/DeviceCore.h"
#include "dsound/detail/FaultCheck.h"
#include "dsound/detail/Format.h"
#include "dsound/detail/Outputs.h"
#include "dsound/detail/PrimaryBuffer.h"
#include "dsound/detail/SoftBuffer.h"

namespace dsound::detail {
namespace {

// Callers fill in the record's size as on the 32-bit platform it comes from.
constexpr DWORD kDescSize = 20;

constexpr DWORD DSSCL_WRITEPRIMARY = 4;

HRESULT CheckSecondaryDesc(const DSBUFFERDESC& desc) {
  if (!desc.lpwfxFormat) return DSERR_INVALIDPARAM;
  if (desc.dwBufferBytes < kMinBufferBytes || desc.dwBufferBytes > kMaxBufferBytes) {
    return DSERR_INVALIDPARAM;
  }
  return IsSupportedFormat(*desc.lpwfxFormat) ? DS_OK : DSERR_BADFORMAT;
}

class SoftDevice final : public IDirectSound {
 public:
  explicit SoftDevice(std::shared_ptr<MixBus> bus)
      : core_(std::make_shared<DeviceCore>(std::move(bus))) {}

  HRESULT QueryInterface(const GUID&, void** object) override {
    if (!object) return DSERR_INVALIDPARAM;
    *object = nullptr;
    return DSERR_NOINTERFACE;
  }

  ULONG AddRef() override { return ++refs_; }

  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                            IUnknown* outer) override {
    if (!desc || !buffer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    bool primary = (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
    if (auto fault = TakeFault(primary ? Op::CreatePrimaryBuffer : Op::CreateSoundBuffer)) {
      return *fault;
    }
    if (outer) return DSERR_NOAGGREGATION;
    if (desc->dwSize != kDescSize) return DSERR_INVALIDPARAM;
    if (primary) {
      if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    } else if (HRESULT checked = CheckSecondaryDesc(*desc); FAILED(checked)) {
      return checked;
    }
    try {
      if (primary) *buffer = new PrimaryBuffer(core_, desc->dwFlags);
      else *buffer = new SoftBuffer(core_, *desc);
    } catch (const std::bad_alloc&) {
      return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
    if (auto fault = TakeFault(Op::SetCooperativeLevel)) return *fault;
    if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) {
      return DSERR_INVALIDPARAM;
    }
    core_->cooperativeLevel.store(level);
    return DS_OK;
  }

 private:
  // Buffers may still hold the core; closing it here silences them all.
  ~SoftDevice() override { core_->Close(); }

  std::atomic<ULONG> refs_{1};
  const std::shared_ptr<DeviceCore> core_;
};

bool IsDefaultDevice(const GUID* device) {
  return !device || *device == GUID{};
}

}  // namespace
}  // namespace dsound::detail

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** ds, IUnknown* outer) {
  using namespace dsound::detail;
  if (!ds) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  if (auto fault = TakeFault(dsound::Op::DirectSoundCreate)) return *fault;
  if (outer) return DSERR_NOAGGREGATION;
  if (!IsDefaultDevice(device)) return DSERR_NODRIVER;
  try {
    std::shared_ptr<MixBus> bus = AcquireOutputBus();
    if (!bus) return DSERR_NODRIVER;
    *ds = new SoftDevice(std::move(bus));
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  return DS_OK;
}

// The software device: IDirectSound over a mixer attached to the chosen
// output, and its primary buffer.
#include <memory>
#include <new>

#include "dsound/DSound.h"
#include "dsound/DeviceWrapper.h"
#include "dsound/detail/MixBus.h"
#include "dsound/detail/Mixer.h"
#include "dsound/detail/Outputs.h"
#include "dsound/detail/SoftBuffer.h"

namespace dsound::detail {
namespace {

// Callers fill in the record's size as on the 32-bit platform it comes from.
constexpr DWORD kDescSize = 20;

constexpr DWORD DSSCL_WRITEPRIMARY = 4;

constexpr DWORD kMinBufferBytes = 4;
constexpr DWORD kMaxBufferBytes = 0x0FFFFFFF;
constexpr DWORD kMinRate = 100;
constexpr DWORD kMaxRate = 200000;
constexpr DWORD kOutputFrameBytes = kOutputChannels * 2;

// 8-bit unsigned or 16-bit signed PCM, mono or stereo, a block alignment that
// matches, and a rate the resampler handles.
bool IsSupportedFormat(const WAVEFORMATEX& format) {
  if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
  if (format.nChannels != 1 && format.nChannels != 2) return false;
  if (format.wBitsPerSample != 8 && format.wBitsPerSample != 16) return false;
  // The sample readers step by 1, 2 or 4 bytes a frame whatever the block alignment says, so it
  // has to agree: 16-bit stereo needs 2 * 16 / 8 = 4.
  if (format.nBlockAlign != format.nChannels * format.wBitsPerSample / 8) return false;
  return format.nSamplesPerSec >= kMinRate && format.nSamplesPerSec <= kMaxRate;
}

// Has to succeed before a SoftBuffer is built, because its constructor follows lpwfxFormat without
// a test. A missing format or a size out of range is an invalid parameter; DSERR_BADFORMAT is kept
// for a format that is there but unsupported.
HRESULT CheckSecondaryDesc(const DSBUFFERDESC& desc) {
  if (!desc.lpwfxFormat) return DSERR_INVALIDPARAM;
  if (desc.dwBufferBytes < kMinBufferBytes || desc.dwBufferBytes > kMaxBufferBytes) {
    return DSERR_INVALIDPARAM;
  }
  return IsSupportedFormat(*desc.lpwfxFormat) ? DS_OK : DSERR_BADFORMAT;
}

// The primary buffer: the device's output as a buffer object. Setting its
// format (with the priority level) is checked and accepted, but the output
// always runs at 44100 Hz, 16-bit stereo and every buffer is converted to
// that, so nothing changes. It holds no samples: locking and positioning it
// are refused.
class PrimaryBuffer final : public ComObject<IDirectSoundBuffer> {
 public:
  PrimaryBuffer(std::shared_ptr<DeviceCore> core, DWORD flags)
      : core_(std::move(core)), flags_(flags) {}

  HRESULT QueryInterface(const GUID&, void** object) override {
    if (!object) return DSERR_INVALIDPARAM;
    *object = nullptr;
    return DSERR_NOINTERFACE;
  }

  HRESULT GetCaps(DSBCAPS* caps) override {
    if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
    caps->dwFlags = flags_;
    // A nominal size, kBlockFrames frames of 4 bytes, as no memory stands behind it.
    caps->dwBufferBytes = kBlockFrames * kOutputFrameBytes;
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
  }

  HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override {
    if (playCursor) *playCursor = 0;
    if (writeCursor) *writeCursor = 0;
    return DS_OK;
  }

  HRESULT GetStatus(DWORD* status) override {
    if (!status) return DSERR_INVALIDPARAM;
    *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;  // the output never stops
    return DS_OK;
  }

  HRESULT GetVolume(LONG* volume) override {
    return volume ? DSERR_CONTROLUNAVAIL : DSERR_INVALIDPARAM;
  }

  HRESULT Lock(DWORD, DWORD, void** audio1, DWORD* bytes1, void** audio2, DWORD* bytes2,
               DWORD) override {
    // Cleared even though the call fails, so a caller that ignores the result finds null pointers
    // and no bytes.
    if (audio1) *audio1 = nullptr;
    if (bytes1) *bytes1 = 0;
    if (audio2) *audio2 = nullptr;
    if (bytes2) *bytes2 = 0;
    return DSERR_INVALIDCALL;
  }

  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override {
    // Playing without looping is refused. Otherwise nothing has to start, and nothing stops in
    // Stop either: GetStatus reports playing and looping whatever was called before.
    if (reserved != 0 || priority != 0 || !(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
    return DS_OK;
  }

  HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }

  HRESULT SetFormat(const WAVEFORMATEX* format) override {
    if (!format) return DSERR_INVALIDPARAM;
    // The level belongs to the core, so it can be set on the device before or after this buffer is
    // made.
    if (core_->cooperativeLevel.load() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    return IsSupportedFormat(*format) ? DS_OK : DSERR_BADFORMAT;
  }

  HRESULT SetVolume(LONG) override { return DSERR_CONTROLUNAVAIL; }

  HRESULT Stop() override { return DS_OK; }
  HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDCALL; }
  HRESULT Restore() override { return DS_OK; }

 private:
  // Private, so that code outside can't delete the object directly; its life ends through its
  // reference count.
  ~PrimaryBuffer() override = default;

  const std::shared_ptr<DeviceCore> core_;
  const DWORD flags_;
};

// Shares one core with each buffer it creates, so a buffer kept after the device is released still
// has a mixer to call. Its Play is refused once that mixer is no longer open.
class SoftDevice final : public ComObject<IDirectSound> {
 public:
  explicit SoftDevice(std::shared_ptr<MixBus> bus)
      : core_(std::make_shared<DeviceCore>(std::move(bus))) {}

  HRESULT QueryInterface(const GUID&, void** object) override {
    if (!object) return DSERR_INVALIDPARAM;
    *object = nullptr;
    return DSERR_NOINTERFACE;
  }

  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                            IUnknown* outer) override {
    if (!desc || !buffer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    bool primary = (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0;
    if (outer) return DSERR_NOAGGREGATION;
    if (desc->dwSize != kDescSize) return DSERR_INVALIDPARAM;
    if (primary) {
      // The output decides the primary buffer's size and format, so the caller must leave both
      // unset.
      if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    } else if (HRESULT checked = CheckSecondaryDesc(*desc); FAILED(checked)) {
      return checked;
    }
    // Running out of memory becomes a result code here, as callers of this interface look at
    // HRESULTs and expect no exception. *buffer is still null then.
    try {
      if (primary)
        *buffer = new PrimaryBuffer(core_, desc->dwFlags);
      else
        *buffer = new SoftBuffer(core_, *desc);
    } catch (const std::bad_alloc&) {
      return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
  }

  HRESULT SetCooperativeLevel(HWND window, DWORD level) override {
    // The window only has to be non-null and isn't used further. Levels from DSSCL_NORMAL to 4
    // pass, both ends included.
    if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) {
      return DSERR_INVALIDPARAM;
    }
    core_->cooperativeLevel.store(level);
    return DS_OK;
  }

 private:
  // Buffers may still hold the core; closing it here silences them all.
  ~SoftDevice() override { core_->Close(); }

  const std::shared_ptr<DeviceCore> core_;
};

bool IsDefaultDevice(const GUID* device) { return !device || *device == GUID{}; }

}  // namespace
}  // namespace dsound::detail

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** ds, IUnknown* outer) {
  using namespace dsound::detail;
  if (!ds) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  // Held for the whole call, so the wrapper stays alive even if another one is installed
  // meanwhile. It is asked before the other arguments are checked, so its refusal wins over
  // DSERR_NOAGGREGATION and DSERR_NODRIVER.
  const std::shared_ptr<dsound::DeviceWrapper> wrapper = dsound::detail::CurrentDeviceWrapper();
  if (wrapper) {
    if (HRESULT refused = wrapper->BeforeCreate(); FAILED(refused)) return refused;
  }
  if (outer) return DSERR_NOAGGREGATION;
  if (!IsDefaultDevice(device)) return DSERR_NODRIVER;
  // Declared outside the try so that the handler can reach it: if Wrap throws, the finished device
  // is released there, and if its construction throws, made is still null. *ds is null in both
  // cases.
  IDirectSound* made = nullptr;
  try {
    std::shared_ptr<MixBus> bus = AcquireOutputBus();
    if (!bus) return DSERR_NODRIVER;
    made = new SoftDevice(std::move(bus));
    *ds = wrapper ? wrapper->Wrap(made) : made;
  } catch (const std::bad_alloc&) {
    if (made) made->Release();
    return DSERR_OUTOFMEMORY;
  }
  return DS_OK;
}

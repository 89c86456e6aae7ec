/*
 * Stands in for the primary buffer without holding any sound: calls are checked and answered, but
 * none of them reaches a mixer or changes what plays. Most methods first ask TakeFault for an
 * injected result and return it ahead of their own checks. State is limited to the creation flags,
 * the reference count and the shared DeviceCore, which SetFormat reads for the cooperative level.
 * No order of calls is needed, since Play, Stop and SetFormat leave nothing behind for later calls
 * to see.
 */
#include "dsound/detail/PrimaryBuffer.h"

#include "dsound/detail/FaultCheck.h"
#include "dsound/detail/Format.h"

namespace dsound::detail {
namespace {

constexpr DWORD kOutputFrameBytes = kOutputChannels * 2;

}  // namespace

PrimaryBuffer::PrimaryBuffer(std::shared_ptr<DeviceCore> core, DWORD flags)
    : core_(std::move(core)), flags_(flags) {}

HRESULT PrimaryBuffer::QueryInterface(const GUID&, void** object) {
  if (!object) return DSERR_INVALIDPARAM;
  *object = nullptr;
  if (auto fault = TakeFault(Op::QueryInterface)) return *fault;
  return DSERR_NOINTERFACE;
}

ULONG PrimaryBuffer::AddRef() { return ++refs_; }

ULONG PrimaryBuffer::Release() {
  // The count is kept in a local because refs_ is gone once the object deletes itself.
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT PrimaryBuffer::GetCaps(DSBCAPS* caps) {
  if (auto fault = TakeFault(Op::GetCaps)) return *fault;
  // The caller must fill in dwSize beforehand; any other size is refused with the structure
  // untouched.
  if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
  caps->dwFlags = flags_;
  caps->dwBufferBytes = kBlockFrames * kOutputFrameBytes;
  caps->dwUnlockTransferRate = 0;
  caps->dwPlayCpuOverhead = 0;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
  if (auto fault = TakeFault(Op::GetCurrentPosition)) return *fault;
  if (playCursor) *playCursor = 0;
  if (writeCursor) *writeCursor = 0;
  return DS_OK;
}

HRESULT PrimaryBuffer::GetStatus(DWORD* status) {
  if (auto fault = TakeFault(Op::GetStatus)) return *fault;
  if (!status) return DSERR_INVALIDPARAM;
  *status = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;  // the output never stops
  return DS_OK;
}

HRESULT PrimaryBuffer::GetVolume(LONG* volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  return DSERR_CONTROLUNAVAIL;
}

HRESULT PrimaryBuffer::Lock(DWORD, DWORD, void** audio1, DWORD* bytes1, void** audio2,
                            DWORD* bytes2, DWORD) {
  // Cleared before the fault check, so every failure leaves null pointers and zero lengths.
  if (audio1) *audio1 = nullptr;
  if (bytes1) *bytes1 = 0;
  if (audio2) *audio2 = nullptr;
  if (bytes2) *bytes2 = 0;
  if (auto fault = TakeFault(Op::Lock)) return *fault;
  return DSERR_INVALIDCALL;
}

HRESULT PrimaryBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
  if (auto fault = TakeFault(Op::Play)) return *fault;
  // Only looping play is accepted, matching the status GetStatus reports.
  if (reserved != 0 || priority != 0 || !(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
  return DS_OK;
}

HRESULT PrimaryBuffer::SetCurrentPosition(DWORD) {
  if (auto fault = TakeFault(Op::SetCurrentPosition)) return *fault;
  return DSERR_INVALIDCALL;
}

HRESULT PrimaryBuffer::SetFormat(const WAVEFORMATEX* format) {
  if (auto fault = TakeFault(Op::SetFormat)) return *fault;
  if (!format) return DSERR_INVALIDPARAM;
  // Levels compare as numbers: DSSCL_NORMAL (1) is below DSSCL_PRIORITY (2), so even a supported
  // format is refused there.
  if (core_->cooperativeLevel.load() < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
  // An accepted format is not stored; the output keeps its own.
  return IsSupportedFormat(*format) ? DS_OK : DSERR_BADFORMAT;
}

HRESULT PrimaryBuffer::SetVolume(LONG) {
  if (auto fault = TakeFault(Op::SetVolume)) return *fault;
  return DSERR_CONTROLUNAVAIL;
}

HRESULT PrimaryBuffer::Stop() {
  if (auto fault = TakeFault(Op::Stop)) return *fault;
  return DS_OK;
}

HRESULT PrimaryBuffer::Unlock(void*, DWORD, void*, DWORD) {
  if (auto fault = TakeFault(Op::Unlock)) return *fault;
  // Lock never hands out a region, so there is none to give back.
  return DSERR_INVALIDCALL;
}

HRESULT PrimaryBuffer::Restore() {
  if (auto fault = TakeFault(Op::Restore)) return *fault;
  return DS_OK;
}

}  // namespace dsound::detail

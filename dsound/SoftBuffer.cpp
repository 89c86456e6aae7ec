/*
 * Turns the calls on a secondary sound buffer into changes to its voice, which the shared mixer
 * plays. Voice methods ending in Locked run while a Hold() on the mixer is alive, and each Poke()
 * comes after that hold is let go. Lock hands the caller a private copy of the audio and Unlock
 * copies it back, so writes reach the voice only then. callerMutex_ guards the copy and its record
 * and is taken before the mixer's hold; new code must keep that order.
 */
#include "dsound/detail/SoftBuffer.h"

#include <algorithm>
#include <new>

namespace dsound::detail {
namespace {

constexpr DWORD kMaxNotifications = 100000;

// DSBLOCK_FROMWRITECURSOR takes the offset from writeCursor,
// DSBLOCK_ENTIREBUFFER locks all `size` bytes. Returns DSERR_INVALIDCALL for
// a range outside the buffer and DSERR_INVALIDPARAM for an empty one.
HRESULT PlanLock(DWORD size, DWORD offset, DWORD bytes, DWORD flags, DWORD writeCursor,
                 LockPlan& plan) {
  if (flags & DSBLOCK_FROMWRITECURSOR) offset = writeCursor;
  // The offset still counts here, so the lock starts there and wraps: size 1000 and offset 900
  // give parts of 100 and 900 bytes.
  if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
  if (bytes == 0) return DSERR_INVALIDPARAM;
  // Offset and bytes are tested apart, never added, so a huge value can't wrap round and pass; the
  // subtraction below can't go under zero either.
  if (offset >= size || bytes > size) return DSERR_INVALIDCALL;
  plan.offset = offset;
  DWORD toEnd = size - offset;
  // A range running past the end continues at the buffer's start: size 1000, offset 900 and 300
  // bytes give 100 bytes at 900 and 200 at 0.
  plan.bytes1 = bytes <= toEnd ? bytes : toEnd;
  plan.bytes2 = bytes - plan.bytes1;
  return DS_OK;
}

}  // namespace

// The format pointer is followed without a test, so the description must have passed
// CheckSecondaryDesc.
SoftBuffer::SoftBuffer(std::shared_ptr<DeviceCore> core, const DSBUFFERDESC& desc)
    : core_(std::move(core)), flags_(desc.dwFlags), voice_(*desc.lpwfxFormat, desc.dwBufferBytes) {
  auto hold = core_->GetMixer().Hold();
  core_->GetMixer().LinkLocked(voice_);
}

SoftBuffer::~SoftBuffer() {
  {
    // The voice has to leave the mixer before this object frees it, or rendering would go on using
    // dead memory.
    auto hold = core_->GetMixer().Hold();
    voice_.StopLocked();
    core_->GetMixer().UnlinkLocked(voice_);
  }
  core_->Poke();  // what it has queued goes too
}

HRESULT SoftBuffer::QueryInterface(const GUID& iid, void** object) {
  if (!object) return DSERR_INVALIDPARAM;
  *object = nullptr;
  // As a real device: no notification interface without the control asked for.
  if (iid != IID_IDirectSoundNotify || !(flags_ & DSBCAPS_CTRLPOSITIONNOTIFY)) {
    return DSERR_NOINTERFACE;
  }
  AddRef();
  *object = static_cast<IDirectSoundNotify*>(this);
  return DS_OK;
}

HRESULT SoftBuffer::GetCaps(DSBCAPS* caps) {
  if (!caps || caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
  caps->dwFlags = flags_;
  caps->dwBufferBytes = voice_.Bytes();
  caps->dwUnlockTransferRate = 0;
  caps->dwPlayCpuOverhead = 0;
  return DS_OK;
}

HRESULT SoftBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
  auto hold = core_->GetMixer().Hold();
  if (playCursor) *playCursor = voice_.CursorLocked();
  if (writeCursor) *writeCursor = voice_.WriteCursorLocked();
  return DS_OK;
}

HRESULT SoftBuffer::GetStatus(DWORD* status) {
  if (!status) return DSERR_INVALIDPARAM;
  auto hold = core_->GetMixer().Hold();
  *status = 0;
  if (voice_.IsPlayingLocked()) {
    *status |= DSBSTATUS_PLAYING;
    if (voice_.IsLoopingLocked()) *status |= DSBSTATUS_LOOPING;
  }
  return DS_OK;
}

HRESULT SoftBuffer::GetVolume(LONG* volume) {
  if (!volume) return DSERR_INVALIDPARAM;
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  auto hold = core_->GetMixer().Hold();
  *volume = voice_.VolumeLocked();
  return DS_OK;
}

HRESULT SoftBuffer::Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                         DWORD* bytes2, DWORD flags) {
  if (!audio1 || !bytes1) return DSERR_INVALIDPARAM;
  *audio1 = nullptr;
  *bytes1 = 0;
  if (audio2) *audio2 = nullptr;
  if (bytes2) *bytes2 = 0;
  Mixer& mixer = core_->GetMixer();
  DWORD writeCursor = 0;
  if (flags & DSBLOCK_FROMWRITECURSOR) {
    auto hold = mixer.Hold();
    writeCursor = voice_.CursorLocked();
  }
  LockPlan plan;
  HRESULT planned = PlanLock(voice_.Bytes(), offset, bytes, flags, writeCursor, plan);
  if (FAILED(planned)) return planned;
  if (plan.bytes2 > 0 && (!audio2 || !bytes2)) return DSERR_INVALIDPARAM;

  std::lock_guard caller(callerMutex_);
  // A new Lock replaces one that was never unlocked.
  try {
    // Resizing comes before locked_ and isLocked_ change, so running out of memory leaves the
    // record of an earlier lock alone.
    window_.resize(plan.bytes1 + plan.bytes2);
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  {
    auto hold = mixer.Hold();
    // The window starts with the current audio, so bytes the caller commits without writing them
    // keep their old values.
    voice_.CopyOutLocked(plan.offset, window_.data(), plan.bytes1);
    voice_.CopyOutLocked(0, window_.data() + plan.bytes1, plan.bytes2);
  }
  locked_ = plan;
  isLocked_ = true;
  *audio1 = window_.data();
  *bytes1 = plan.bytes1;
  if (plan.bytes2 > 0) {
    *audio2 = window_.data() + plan.bytes1;
    *bytes2 = plan.bytes2;
  }
  return DS_OK;
}

HRESULT SoftBuffer::Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) {
  std::lock_guard caller(callerMutex_);
  if (!isLocked_) return DSERR_INVALIDCALL;
  if (!LockedRegionsMatch(audio1, bytes1, audio2, bytes2)) return DSERR_INVALIDPARAM;
  bool queued = false;
  {
    // Only the bytes the caller says it wrote are committed.
    auto hold = core_->GetMixer().Hold();
    queued = voice_.CopyInLocked(locked_.offset, window_.data(), bytes1);
    // The copy stands before || queued so that it always runs; the other way round, a true result
    // from the first part would skip the second.
    queued = voice_.CopyInLocked(0, window_.data() + locked_.bytes1, bytes2) || queued;
  }
  isLocked_ = false;
  if (queued) core_->Poke();
  return DS_OK;
}

// Both regions must start where Lock put them but may be shorter. After a lock of 100 and 200
// bytes, 100 and 0 commits the first part alone, and audio2 is then not looked at. Needs
// callerMutex_ held.
bool SoftBuffer::LockedRegionsMatch(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) const {
  if (audio1 != window_.data() || bytes1 > locked_.bytes1) return false;
  if (bytes2 == 0) return true;
  return audio2 == window_.data() + locked_.bytes1 && bytes2 <= locked_.bytes2;
}

HRESULT SoftBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
  if (reserved != 0 || priority != 0) return DSERR_INVALIDPARAM;
  {
    auto hold = core_->GetMixer().Hold();
    // A buffer can outlive its device, whose end closes the core, so this is asked on every Play.
    if (!core_->GetMixer().IsOpenLocked()) return DSERR_INVALIDCALL;
    voice_.PlayLocked((flags & DSBPLAY_LOOPING) != 0);
  }
  core_->Poke();
  return DS_OK;
}

HRESULT SoftBuffer::SetCurrentPosition(DWORD position) {
  if (position >= voice_.Bytes()) return DSERR_INVALIDPARAM;
  {
    auto hold = core_->GetMixer().Hold();
    voice_.SetCursorLocked(position);
  }
  core_->Poke();
  return DS_OK;
}

HRESULT SoftBuffer::SetFormat(const WAVEFORMATEX*) {
  return DSERR_INVALIDCALL;  // only the primary buffer's format can be set
}

HRESULT SoftBuffer::SetVolume(LONG volume) {
  if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  bool queued = false;
  {
    auto hold = core_->GetMixer().Hold();
    queued = voice_.SetVolumeLocked(volume);
  }
  if (queued) core_->Poke();
  return DS_OK;
}

HRESULT SoftBuffer::Stop() {
  {
    auto hold = core_->GetMixer().Hold();
    voice_.StopLocked();
  }
  core_->Poke();
  return DS_OK;
}

HRESULT SoftBuffer::Restore() {
  return DS_OK;  // memory of ours is never lost
}

HRESULT SoftBuffer::SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) {
  // A count of 0 is allowed, with or without a pointer, and installs an empty list.
  if (count > kMaxNotifications || (count > 0 && !positions)) return DSERR_INVALIDPARAM;
  // Built before taking the lock; the old list, and the handles only it
  // held, are freed after the lock is let go.
  std::vector<Notification> list;
  try {
    list.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
      const DSBPOSITIONNOTIFY& p = positions[i];
      bool inside = p.dwOffset < voice_.Bytes() || p.dwOffset == DSBPN_OFFSETSTOP;
      if (!inside || !p.hEventNotify) return DSERR_INVALIDPARAM;
      list.push_back({p.dwOffset, p.hEventNotify});
    }
  } catch (const std::bad_alloc&) {
    return DSERR_OUTOFMEMORY;
  }
  // Entries with the same offset keep the caller's order. The stop marker is the largest DWORD, so
  // it sorts last.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a.offset < b.offset; });
  // Declared after list, so it is destroyed first: the old entries swapped into list are freed
  // once the hold is gone.
  auto hold = core_->GetMixer().Hold();
  if (voice_.IsPlayingLocked()) return DSERR_INVALIDCALL;
  voice_.SwapNotificationsLocked(list);
  return DS_OK;
}

}  // namespace dsound::detail

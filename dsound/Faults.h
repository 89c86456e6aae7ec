#pragma once
// Test hook: makes chosen device operations fail with chosen codes, so that
// every failure message of the engine and the window can be tested.
// Any thread; the counters are guarded by their own lock.
#include <optional>

#include "platform/WinTypes.h"

namespace dsound {

enum class Op {
  DirectSoundCreate,
  SetCooperativeLevel,
  CreateSoundBuffer,    // secondary buffers
  CreatePrimaryBuffer,  // CreateSoundBuffer with DSBCAPS_PRIMARYBUFFER
  SetFormat,
  QueryInterface,
  SetNotificationPositions,
  GetCaps,
  GetCurrentPosition,
  GetStatus,
  Lock,
  Unlock,
  Play,
  Stop,
  Restore,
  SetCurrentPosition,
  SetVolume,
};

// After letting `skip` calls of op pass, the next `times` calls (every call
// when times is -1) return code without doing anything.
void InjectFault(Op op, HRESULT code, int times = -1, int skip = 0);
void ClearFaults();

namespace detail {

// The device's side: each operation asks first whether it should fail.
// Returns the code the call must return, or nothing when it runs normally,
// and counts the call against the injected fault's skip and times.
std::optional<HRESULT> TakeFault(Op op);

}  // namespace detail
}  // namespace dsound

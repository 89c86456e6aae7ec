#pragma once
// Makes chosen device operations fail with chosen codes, so that every
// failure message of the engine and the window can be tested. The faults
// live in a wrapper around the device's interfaces, switched in for every
// device a program that uses them makes, from its start; the devices
// themselves know nothing of it. Any thread.
#include "platform/WinTypes.h"

namespace testsupport {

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

}  // namespace testsupport

#pragma once
// A seam for tests: every later DirectSoundCreate hands its device to a
// wrapper, which may refuse to make one or return an object of its own
// around it (testsupport's fault injection does both). The product installs
// none, so its devices are the mixer's own.
#include <memory>

#include "dsound/DSound.h"

namespace dsound {

class DeviceWrapper {
 public:
  virtual ~DeviceWrapper() = default;
  // Before a device is made: a failure code is DirectSoundCreate's result.
  virtual HRESULT BeforeCreate() = 0;
  // Takes the reference to the device made and returns the one the caller
  // gets. May throw std::bad_alloc; the device is released then.
  virtual IDirectSound* Wrap(IDirectSound* device) = 0;
};

// nullptr: devices as made. Any thread.
void UseDeviceWrapper(std::shared_ptr<DeviceWrapper> wrapper);

namespace detail {
std::shared_ptr<DeviceWrapper> CurrentDeviceWrapper();
}  // namespace detail

}  // namespace dsound

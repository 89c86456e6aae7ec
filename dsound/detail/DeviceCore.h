#pragma once
// What a device and its buffers share: the mixer, the output it is attached
// to and the cooperative level. Buffers hold it too, so a buffer that
// outlives its IDirectSound still has a mixer to talk to.
#include <atomic>
#include <memory>

#include "dsound/detail/MixBus.h"
#include "dsound/detail/Mixer.h"

namespace dsound::detail {

class DeviceCore {
 public:
  // Attaches a fresh mixer to the output.
  explicit DeviceCore(std::shared_ptr<MixBus> bus);
  ~DeviceCore();
  DeviceCore(const DeviceCore&) = delete;
  DeviceCore& operator=(const DeviceCore&) = delete;

  Mixer& GetMixer() { return *mixer_; }

  // The IDirectSound was released: detach from the output and stop every
  // voice. Safe to call more than once. Caller threads.
  void Close();

  std::atomic<DWORD> cooperativeLevel{0};  // 0 until SetCooperativeLevel; any thread

 private:
  const std::shared_ptr<MixBus> bus_;
  const std::shared_ptr<Mixer> mixer_;
};

}  // namespace dsound::detail

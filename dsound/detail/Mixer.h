#pragma once
// One device's voices and the lock that guards them.
//
// Lock order, the one for the whole binding:
//   manual output's lock  ->  MixBus lock  ->  Mixer lock
//   a buffer's caller lock (its Lock/Unlock window)  ->  Mixer lock
// (The output hub's lock and the fault hook's lock are leaves: nothing else
// is taken under them.)
// Nothing is locked while holding a Mixer lock; events are signalled under it
// (an eventfd write never blocks).
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "dsound/detail/Voice.h"

namespace dsound::detail {

class Mixer {
 public:
  Mixer() = default;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Caller threads take the lock for every voice operation.
  [[nodiscard]] std::unique_lock<std::mutex> Hold() { return std::unique_lock(mutex_); }

  void LinkLocked(Voice& voice);
  void UnlinkLocked(Voice& voice);

  // Output thread: adds every playing voice into scratch (interleaved
  // left/right, `frames` frames).
  void MixAdd(std::int32_t* scratch, std::size_t frames);

  // The device is gone: every voice stops (signalling its stop events) and
  // no voice may play again.
  void Shutdown();
  bool IsOpenLocked() const { return open_; }

 private:
  std::mutex mutex_;
  Voice* first_ = nullptr;  // guarded by mutex_, as are the voices' links
  bool open_ = true;        // guarded by mutex_
};

}  // namespace dsound::detail

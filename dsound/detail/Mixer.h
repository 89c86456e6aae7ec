#pragma once
// One device's voices and the lock that guards them, and the core that a
// device and its buffers share. The threads and the lock order of the whole
// binding are written down in dsound/DSound.h.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "dsound/DSound.h"
#include "dsound/detail/Voice.h"

namespace dsound::detail {

class MixBus;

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
  // left/right, `frames` frames), `pending` frames after what is heard.
  void MixAdd(std::int32_t* scratch, std::size_t frames, std::size_t pending);
  // Output thread: the voices' play cursors follow `frames` committed frames.
  void Hear(std::size_t frames);
  // Output thread: every voice drops what it has mixed ahead.
  void RollBack();
  // Output thread: whether any voice plays or still has sound queued.
  bool IsActive();
  // Output thread: heard frames until a voice next signals an event, as
  // queued; kNoSignal when none will.
  std::size_t FramesToSignal();

  // The device is gone: every voice stops (signalling its stop events) and
  // no voice may play again.
  void Shutdown();
  bool IsOpenLocked() const { return open_; }

 private:
  std::mutex mutex_;
  Voice* first_ = nullptr;  // guarded by mutex_, as are the voices' links
  bool open_ = true;        // guarded by mutex_
};

// What a device and its buffers share: the mixer, the output it is attached
// to and the cooperative level. Buffers hold it too, so a buffer that
// outlives its IDirectSound still has a mixer to talk to.
class DeviceCore {
 public:
  // Attaches a fresh mixer to the output.
  explicit DeviceCore(std::shared_ptr<MixBus> bus);
  ~DeviceCore();
  DeviceCore(const DeviceCore&) = delete;
  DeviceCore& operator=(const DeviceCore&) = delete;

  Mixer& GetMixer() { return *mixer_; }

  // A voice changed what the output should have queued (started, stopped,
  // moved, louder, new samples where sound is queued): asks the output to
  // take back and mix anew. Caller threads, without the mixer lock.
  void Poke();

  // The IDirectSound was released: detach from the output and stop every
  // voice. Safe to call more than once. Caller threads.
  void Close();

  std::atomic<DWORD> cooperativeLevel{0};  // 0 until SetCooperativeLevel; any thread

 private:
  const std::shared_ptr<MixBus> bus_;
  const std::shared_ptr<Mixer> mixer_;
};

// The reference count of a COM object that implements the given
// interfaces: one count for all of them, as COM requires. The creator holds
// the first reference; the last Release frees the object. Any thread.
template <typename... Interfaces>
class ComObject : public Interfaces... {
 public:
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ~ComObject() override = default;

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace dsound::detail

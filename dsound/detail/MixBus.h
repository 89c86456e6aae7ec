#pragma once
// Where an output meets the devices: the output's thread renders through the
// bus, which sums every attached device's mixer and clips to 16 bits. An
// output outlives the devices it serves; each device attaches on creation and
// detaches when it is released, so nothing of it is heard afterwards.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "dsound/detail/Mixer.h"

namespace dsound::detail {

// Frames the bus mixes in one pass; its scratch space is sized by it.
constexpr std::size_t kBlockFrames = 1024;

class MixBus {
 public:
  MixBus();
  MixBus(const MixBus&) = delete;
  MixBus& operator=(const MixBus&) = delete;

  // Caller threads.
  void Attach(std::shared_ptr<Mixer> mixer);
  void Detach(const Mixer* mixer);

  // The output's thread (one at a time): `frames` frames of interleaved
  // 44100 Hz 16-bit stereo, heard as soon as they are mixed. No allocation,
  // no waiting on anything but the bus and mixer locks.
  void Render(std::int16_t* out, std::size_t frames);

  // For an output that queues sound ahead, output's thread: mixes `frames`
  // frames that follow `pending` frames not yet heard; the play cursors move
  // only with Hear. RollBack drops everything not yet heard, and mixing goes
  // on from what is heard.
  void MixAhead(std::int16_t* out, std::size_t frames, std::size_t pending);
  void Hear(std::size_t frames);
  void RollBack();
  // Whether any device plays or still has sound queued.
  bool IsActive();
  // Frames to Hear until a play cursor next signals an event (a
  // notification or a one-shot end), as queued: an output that hears in
  // steps times a step to land there. kNoSignal when none will.
  std::size_t FramesToSignal();
  // The output is gone: every attached device stops for good, signalling its
  // stop events, so that a title playing on it ends.
  void Lose();

  // Caller threads: a device changed what should be queued. Sets the flag
  // the output takes and calls its wake-up.
  void Poke();
  bool TakePoke() { return poked_.exchange(false); }
  // The output's wake-up for Poke; cleared (empty) before the output closes.
  void SetWake(std::function<void()> wake);

 private:
  void MixBlockLocked(std::int16_t* out, std::size_t frames, std::size_t pending);

  std::atomic<bool> poked_{false};
  std::mutex wakeMutex_;        // a leaf: guards wake_
  std::function<void()> wake_;  // guarded by wakeMutex_
  std::mutex mutex_;
  std::vector<std::shared_ptr<Mixer>> mixers_;                        // guarded by mutex_
  std::array<std::int32_t, kBlockFrames * kOutputChannels> scratch_;  // guarded by mutex_
};

}  // namespace dsound::detail

#pragma once
// Where an output meets the devices: the output's thread renders through the
// bus, which sums every attached device's mixer and clips to 16 bits. An
// output outlives the devices it serves; each device attaches on creation and
// detaches when it is released, so nothing of it is heard afterwards.
#include <array>
#include <cstddef>
#include <cstdint>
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
  // 44100 Hz 16-bit stereo. No allocation, no waiting on anything but the
  // bus and mixer locks.
  void Render(std::int16_t* out, std::size_t frames);

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<Mixer>> mixers_;                        // guarded by mutex_
  std::array<std::int32_t, kBlockFrames * kOutputChannels> scratch_;  // guarded by mutex_
};

}  // namespace dsound::detail

#pragma once
// SDL2's default audio device at 44100 Hz, 16-bit stereo. SDL's callback
// thread renders the bus; that thread is the mixer thread of every device
// attached to it.
#include <SDL.h>

#include <memory>

#include "dsound/detail/MixBus.h"

namespace dsound::detail {

class SdlOutput {
 public:
  // Null when SDL has no audio device to give (SDL_AUDIODRIVER picks the driver).
  static std::unique_ptr<SdlOutput> Open();
  // Closes the device; SDL waits for a running callback to return.
  ~SdlOutput();
  SdlOutput(const SdlOutput&) = delete;
  SdlOutput& operator=(const SdlOutput&) = delete;

  // False once SDL reports the device lost (unplugged, server gone).
  bool IsRunning() const;
  const std::shared_ptr<MixBus>& Bus() const { return bus_; }

 private:
  SdlOutput(SDL_AudioDeviceID device, std::shared_ptr<MixBus> bus);
  static void Render(void* bus, Uint8* stream, int bytes);

  const SDL_AudioDeviceID device_;
  const std::shared_ptr<MixBus> bus_;
};

}  // namespace dsound::detail

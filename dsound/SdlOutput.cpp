// SDL2's default audio device at 44100 Hz, 16-bit stereo. SDL's callback
// thread renders the bus.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>

#include "dsound/detail/Outputs.h"

namespace dsound::detail {
namespace {

// Frames SDL asks for at once. Larger requests wake the sound server less
// often (cheaper than SDL's small default) and still leave the engine almost
// all of a half buffer (at least 250 ms) to refill: 4096 frames are 93 ms.
constexpr Uint16 kDeviceFrames = 4096;

// SDL asks PulseAudio (and PipeWire's Pulse server) for a latency of one
// request, 93 ms, and writes only when the whole request fits: on a busy
// machine the server then runs dry and inserts silence. A title is not a
// game, so a quarter second at the server costs nothing and keeps the sound
// whole. The user's own setting wins.
void AskTheSoundServerForHeadroom() { setenv("PULSE_LATENCY_MSEC", "250", /*overwrite=*/0); }

class SdlOutput final : public DeviceOutput {
 public:
  // SDL_Init must have succeeded; takes the opened device.
  void Start(SDL_AudioDeviceID device) {
    device_ = device;
    SDL_PauseAudioDevice(device_, 0);
  }

  // Closes the device; SDL waits for a running callback to return.
  ~SdlOutput() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool IsRunning() const override { return SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED; }

  static void Render(void* bus, Uint8* stream, int bytes) {
    auto frames = static_cast<std::size_t>(bytes) / (kOutputChannels * sizeof(std::int16_t));
    static_cast<MixBus*>(bus)->Render(reinterpret_cast<std::int16_t*>(stream), frames);
  }

 private:
  SDL_AudioDeviceID device_ = 0;  // immutable once started
};

}  // namespace

std::unique_ptr<DeviceOutput> OpenSdlOutput() {
  AskTheSoundServerForHeadroom();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  // From here on the output's end quits the subsystem again.
  auto output = std::make_unique<SdlOutput>();
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = kOutputChannels;
  want.samples = kDeviceFrames;
  want.callback = &SdlOutput::Render;
  want.userdata = output->Bus().get();
  // No changes allowed: SDL converts to whatever the hardware wants.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) return nullptr;
  output->Start(device);
  return output;
}

}  // namespace dsound::detail

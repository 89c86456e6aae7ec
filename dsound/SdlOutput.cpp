#include "dsound/detail/SdlOutput.h"

#include <cstdint>
#include <cstdlib>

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

}  // namespace

std::unique_ptr<SdlOutput> SdlOutput::Open() {
  AskTheSoundServerForHeadroom();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  auto bus = std::make_shared<MixBus>();
  SDL_AudioSpec want{};
  want.freq = kOutputRate;
  want.format = AUDIO_S16SYS;
  want.channels = kOutputChannels;
  want.samples = kDeviceFrames;
  want.callback = &SdlOutput::Render;
  want.userdata = bus.get();
  // No changes allowed: SDL converts to whatever the hardware wants.
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlOutput> output(new SdlOutput(device, std::move(bus)));
  SDL_PauseAudioDevice(device, 0);
  return output;
}

SdlOutput::SdlOutput(SDL_AudioDeviceID device, std::shared_ptr<MixBus> bus)
    : device_(device), bus_(std::move(bus)) {}

SdlOutput::~SdlOutput() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlOutput::IsRunning() const {
  return SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED;
}

void SdlOutput::Render(void* bus, Uint8* stream, int bytes) {
  auto frames = static_cast<std::size_t>(bytes) / (kOutputChannels * sizeof(std::int16_t));
  static_cast<MixBus*>(bus)->Render(reinterpret_cast<std::int16_t*>(stream), frames);
}

}  // namespace dsound::detail

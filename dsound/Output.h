#pragma once
// Which output the next DirectSoundCreate opens: a real one (the desktop's
// sound server, or SDL2's default device) or a manual one that a test drives
// frame by frame. The output always runs at 44100 Hz, 16-bit, stereo; the
// device converts to it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace dsound {

class ManualOutput {
 public:
  virtual ~ManualOutput() = default;
  // Runs the mixer for `frames` output frames in the calling thread, exactly
  // as the real output's thread would: cursors advance, notification events
  // are signalled, and the mixed frames are appended to the capture.
  virtual void Advance(std::size_t frames) = 0;
  // Interleaved left/right samples mixed since the last take.
  virtual std::vector<std::int16_t> TakeCaptured() = 0;
  virtual std::size_t FramesMixed() const = 0;
  // The output goes away as a sound server that dies: every device on it
  // stops for good, as the real outputs' devices do then.
  virtual void Lose() = 0;
};

// The default: PipeWire, spoken natively, when its daemon answers; else a
// PulseAudio server (or PipeWire's) through libpulse; else SDL2's default
// audio device. The environment chooses one explicitly:
// SONELKA_OUTPUT=pipewire, =pulse or =sdl; without it, an SDL_AUDIODRIVER
// that names no sound server (dummy, disk, alsa, ...) chooses SDL2 too.
void UseDeviceOutput();
// SDL2's default audio device (SDL_AUDIODRIVER picks the driver).
void UseSdlOutput();
// A PulseAudio server (or PipeWire's) only: DirectSoundCreate fails when
// none answers.
void UsePulseOutput();
// The PipeWire daemon only, natively: DirectSoundCreate fails when it does
// not answer.
void UsePipeWireOutput();
// Every later DirectSoundCreate mixes into the returned output.
std::shared_ptr<ManualOutput> UseManualOutput();
// Every later DirectSoundCreate fails as on a machine without a sound device.
void UseNoOutput();

// The real output (SDL, PipeWire or the PulseAudio server) stays open from
// one device to the next and closes by itself at process end. This closes it now, e.g.
// before a test switches SDL's driver or the server; the next
// DirectSoundCreate opens one again. Devices still attached to it fall
// silent.
void CloseDeviceOutput();

}  // namespace dsound

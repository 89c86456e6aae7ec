#pragma once
// The outputs behind Output.h, as the device sees them. A device output
// renders the bus on a thread of its own: that thread is the mixer thread of
// every device attached to it. Each kind lives in a file of its own that
// defines its Open...Output; Outputs.cpp chooses among them.
#include <memory>

#include "dsound/detail/MixBus.h"

namespace dsound::detail {

class DeviceOutput {
 public:
  virtual ~DeviceOutput() = default;  // closes the device; the render thread has ended
  // False once the device is lost (unplugged, server gone).
  virtual bool IsRunning() const = 0;
  const std::shared_ptr<MixBus>& Bus() const { return bus_; }

 protected:
  const std::shared_ptr<MixBus> bus_ = std::make_shared<MixBus>();
};

// SDL2's default audio device (SdlOutput.cpp); null when SDL has none to
// give (SDL_AUDIODRIVER picks the driver).
std::unique_ptr<DeviceOutput> OpenSdlOutput();

// A stream on the desktop's sound server through libpulse (PulseOutput.cpp):
// PulseAudio or PipeWire's PulseAudio server. Null when no server answers
// (PULSE_SERVER and the usual places) or it refuses the stream.
std::unique_ptr<DeviceOutput> OpenPulseOutput();

// A pw_stream on the PipeWire daemon, natively (PipeWireOutput.cpp). Null
// when the daemon does not answer (PIPEWIRE_REMOTE and the usual places) or
// the stream cannot be set up.
std::unique_ptr<DeviceOutput> OpenPipeWireOutput();

// The bus the next device mixes into: the chosen output's, opening (or
// reopening a lost) device output when that is the choice. Null when no
// output can be opened. Caller threads.
std::shared_ptr<MixBus> AcquireOutputBus();

}  // namespace dsound::detail

// Which output the next device mixes into, and the manual output a test
// drives.
#include "dsound/detail/Outputs.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include "dsound/Output.h"

namespace dsound {
namespace {

// The manual output: the test's thread runs the mixer by calling Advance.
class ManualSink final : public ManualOutput {
 public:
  // Any thread, one Advance at a time (the output's own lock is taken
  // before the bus's).
  void Advance(std::size_t frames) override {
    std::lock_guard lock(mutex_);
    std::size_t start = captured_.size();
    captured_.resize(start + frames * detail::kOutputChannels);
    bus_->Render(captured_.data() + start, frames);
    framesMixed_ += frames;
  }

  std::vector<std::int16_t> TakeCaptured() override {
    std::lock_guard lock(mutex_);
    std::vector<std::int16_t> taken;
    taken.swap(captured_);
    return taken;
  }

  std::size_t FramesMixed() const override {
    std::lock_guard lock(mutex_);
    return framesMixed_;
  }

  void Lose() override { bus_->Lose(); }

  const std::shared_ptr<detail::MixBus>& Bus() const { return bus_; }

 private:
  const std::shared_ptr<detail::MixBus> bus_ = std::make_shared<detail::MixBus>();
  mutable std::mutex mutex_;
  std::vector<std::int16_t> captured_;  // guarded by mutex_
  std::size_t framesMixed_ = 0;         // guarded by mutex_
};

enum class Choice { Device, Sdl, Pulse, Manual, None };

// What Choice::Device opens: see UseDeviceOutput.
Choice DeviceChoice() {
  const char* chosen = std::getenv("SONELKA_OUTPUT");
  if (chosen && std::string(chosen) == "sdl") return Choice::Sdl;
  if (chosen && std::string(chosen) == "pulse") return Choice::Pulse;
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (!driver || !*driver) return Choice::Device;
  const std::string name(driver);
  return name == "pulseaudio" || name == "pipewire" ? Choice::Device : Choice::Sdl;
}

std::unique_ptr<detail::DeviceOutput> OpenDeviceOutput(Choice choice) {
  if (choice == Choice::Device) choice = DeviceChoice();
  if (choice == Choice::Sdl) return detail::OpenSdlOutput();
  std::unique_ptr<detail::DeviceOutput> output = detail::OpenPulseOutput();
  if (!output && choice == Choice::Device) output = detail::OpenSdlOutput();
  return output;
}

// The process's outputs. A static owner, so the kept device output is
// closed at process end; buses that devices still hold outlive it safely.
struct Hub {
  std::mutex mutex;  // guards everything below
  Choice choice = Choice::Device;
  std::shared_ptr<ManualSink> manual;
  // Kept open across devices: reopening costs an audible gap.
  std::unique_ptr<detail::DeviceOutput> device;
  Choice deviceChoice = Choice::None;  // what device was opened for
};

Hub& TheHub() {
  static Hub hub;
  return hub;
}

void Choose(Choice choice) {
  Hub& hub = TheHub();
  std::lock_guard lock(hub.mutex);
  hub.choice = choice;
}

}  // namespace

void UseDeviceOutput() { Choose(Choice::Device); }
void UseSdlOutput() { Choose(Choice::Sdl); }
void UsePulseOutput() { Choose(Choice::Pulse); }

std::shared_ptr<ManualOutput> UseManualOutput() {
  Hub& hub = TheHub();
  std::lock_guard lock(hub.mutex);
  hub.choice = Choice::Manual;
  hub.manual = std::make_shared<ManualSink>();
  return hub.manual;
}

void UseNoOutput() { Choose(Choice::None); }

void CloseSdlOutput() {
  std::unique_ptr<detail::DeviceOutput> closing;
  Hub& hub = TheHub();
  {
    std::lock_guard lock(hub.mutex);
    closing = std::move(hub.device);
  }
}

namespace detail {

std::shared_ptr<MixBus> AcquireOutputBus() {
  Hub& hub = TheHub();
  std::lock_guard lock(hub.mutex);
  switch (hub.choice) {
    case Choice::None:
      return nullptr;
    case Choice::Manual:
      return hub.manual->Bus();
    case Choice::Device:
    case Choice::Sdl:
    case Choice::Pulse:
      // A lost device (unplugged, server gone) is found again, or another.
      if (hub.device && (!hub.device->IsRunning() || hub.deviceChoice != hub.choice)) {
        hub.device.reset();
      }
      if (!hub.device) {
        hub.device = OpenDeviceOutput(hub.choice);
        hub.deviceChoice = hub.choice;
      }
      return hub.device ? hub.device->Bus() : nullptr;
  }
  return nullptr;
}

}  // namespace detail
}  // namespace dsound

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

enum class Choice { Device, Sdl, Pulse, PipeWire, Manual, None };

// What Choice::Device opens: see UseDeviceOutput.
Choice DeviceChoice() {
  const char* chosen = std::getenv("SONELKA_OUTPUT");
  const std::string name = chosen ? chosen : "";
  if (name == "sdl") return Choice::Sdl;
  if (name == "pulse") return Choice::Pulse;
  if (name == "pipewire") return Choice::PipeWire;
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (!driver || !*driver) return Choice::Device;
  const std::string sdlDriver(driver);
  return sdlDriver == "pulseaudio" || sdlDriver == "pipewire" ? Choice::Device : Choice::Sdl;
}

// Slow (it may wait for a server): never called with the hub's lock held.
std::unique_ptr<detail::DeviceOutput> OpenDeviceOutput(Choice choice) {
  if (choice == Choice::Device) choice = DeviceChoice();
  switch (choice) {
    case Choice::Sdl:
      return detail::OpenSdlOutput();
    case Choice::Pulse:
      return detail::OpenPulseOutput();
    case Choice::PipeWire:
      return detail::OpenPipeWireOutput();
    default:
      break;
  }
  std::unique_ptr<detail::DeviceOutput> output = detail::OpenPipeWireOutput();
  if (!output) output = detail::OpenPulseOutput();
  if (!output) output = detail::OpenSdlOutput();
  return output;
}

// The process's outputs. A static owner, so the kept device output is
// closed at process end; buses that devices still hold outlive it safely.
struct Hub {
  // Held while a device output opens or closes, which may take long and
  // takes the output's own locks; one caller at a time does that.
  std::mutex opening;
  std::mutex mutex;  // a leaf; guards everything below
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
void UsePipeWireOutput() { Choose(Choice::PipeWire); }

std::shared_ptr<ManualOutput> UseManualOutput() {
  Hub& hub = TheHub();
  std::lock_guard lock(hub.mutex);
  hub.choice = Choice::Manual;
  hub.manual = std::make_shared<ManualSink>();
  return hub.manual;
}

void UseNoOutput() { Choose(Choice::None); }

void CloseDeviceOutput() {
  Hub& hub = TheHub();
  std::lock_guard opening(hub.opening);
  std::unique_ptr<detail::DeviceOutput> closing;
  {
    std::lock_guard lock(hub.mutex);
    closing = std::move(hub.device);
    hub.deviceChoice = Choice::None;
  }
  closing.reset();  // outside the hub's lock
}

namespace detail {

std::shared_ptr<MixBus> AcquireOutputBus() {
  Hub& hub = TheHub();
  std::lock_guard opening(hub.opening);
  std::unique_lock lock(hub.mutex);
  const Choice choice = hub.choice;
  if (choice == Choice::None) return nullptr;
  if (choice == Choice::Manual) return hub.manual->Bus();
  if (hub.device && hub.device->IsRunning() && hub.deviceChoice == choice) {
    return hub.device->Bus();
  }
  // A lost device (unplugged, server gone) is found again, or another; the
  // old one closes and the new one opens outside the hub's lock.
  std::unique_ptr<DeviceOutput> stale = std::move(hub.device);
  hub.deviceChoice = Choice::None;
  lock.unlock();
  stale.reset();
  std::unique_ptr<DeviceOutput> opened = OpenDeviceOutput(choice);
  std::shared_ptr<MixBus> bus = opened ? opened->Bus() : nullptr;
  lock.lock();
  hub.device = std::move(opened);
  hub.deviceChoice = choice;
  return bus;
}

}  // namespace detail
}  // namespace dsound

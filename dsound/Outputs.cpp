#include <mutex>

#include "dsound/Output.h"
#include "dsound/detail/ManualSink.h"
#include "dsound/detail/Outputs.h"
#include "dsound/detail/SdlOutput.h"

namespace dsound {
namespace {

enum class Choice { Sdl, Manual, None };

// The process's outputs. A static owner, so the kept SDL output is closed
// at process end; buses that devices still hold outlive it safely.
struct Hub {
  std::mutex mutex;  // guards everything below
  Choice choice = Choice::Sdl;
  std::shared_ptr<detail::ManualSink> manual;
  // Kept open across devices: reopening costs an audible gap.
  std::unique_ptr<detail::SdlOutput> sdl;
};

Hub& TheHub() {
  static Hub hub;
  return hub;
}

}  // namespace

void UseSdlOutput() {
  Hub& hub = TheHub();
  std::lock_guard lock(hub.mutex);
  hub.choice = Choice::Sdl;
}

std::shared_ptr<ManualOutput> UseManualOutput() {
  Hub& hub = TheHub();
  std::lock_guard lock(hub.mutex);
  hub.choice = Choice::Manual;
  hub.manual = std::make_shared<detail::ManualSink>();
  return hub.manual;
}

void UseNoOutput() {
  Hub& hub = TheHub();
  std::lock_guard lock(hub.mutex);
  hub.choice = Choice::None;
}

void CloseSdlOutput() {
  std::unique_ptr<detail::SdlOutput> closing;
  Hub& hub = TheHub();
  {
    std::lock_guard lock(hub.mutex);
    closing = std::move(hub.sdl);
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
    case Choice::Sdl:
      if (hub.sdl && !hub.sdl->IsRunning()) hub.sdl.reset();
      if (!hub.sdl) hub.sdl = SdlOutput::Open();
      return hub.sdl ? hub.sdl->Bus() : nullptr;
  }
  return nullptr;
}

}  // namespace detail
}  // namespace dsound

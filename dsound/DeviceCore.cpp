#include "dsound/detail/DeviceCore.h"

namespace dsound::detail {

DeviceCore::DeviceCore(std::shared_ptr<MixBus> bus)
    : bus_(std::move(bus)), mixer_(std::make_shared<Mixer>()) {
  bus_->Attach(mixer_);
}

DeviceCore::~DeviceCore() { Close(); }

void DeviceCore::Close() {
  // Detach first: once the bus lets go, the output's thread cannot be inside
  // this mixer, and nothing of this device reaches the output again.
  bus_->Detach(mixer_.get());
  mixer_->Shutdown();
}

}  // namespace dsound::detail

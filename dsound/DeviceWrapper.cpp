#include "dsound/DeviceWrapper.h"

#include <mutex>

namespace dsound {
namespace {

// Function statics: a test may install a wrapper from its own static
// initialisers.
std::mutex& WrapperMutex() {
  static std::mutex mutex;  // a leaf: guards the wrapper
  return mutex;
}
std::shared_ptr<DeviceWrapper>& Wrapper() {
  static std::shared_ptr<DeviceWrapper> wrapper;
  return wrapper;
}

}  // namespace

void UseDeviceWrapper(std::shared_ptr<DeviceWrapper> wrapper) {
  std::lock_guard lock(WrapperMutex());
  Wrapper() = std::move(wrapper);
}

namespace detail {

std::shared_ptr<DeviceWrapper> CurrentDeviceWrapper() {
  std::lock_guard lock(WrapperMutex());
  return Wrapper();
}

}  // namespace detail
}  // namespace dsound

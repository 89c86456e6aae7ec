/*
 * Lists the names of the CD devices libcdio finds, copied into strings before its list is freed.
 */
#include <cdio/cdio.h>

#include "verify/Verify.h"

namespace verify {

std::vector<std::string> Drives() {
  std::vector<std::string> drives;
  char** list = cdio_get_devices(DRIVER_DEVICE);
  for (char** at = list; at != nullptr && *at != nullptr; ++at) drives.emplace_back(*at);
  cdio_free_device_list(list);
  return drives;
}

}  // namespace verify

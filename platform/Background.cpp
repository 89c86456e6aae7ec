#include "platform/Background.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {
constexpr int kBackgroundNice = 10;  // about a tenth of a core against the window's thread
}

void MakeThisThreadBackground() noexcept {
  // On Linux the nice value of PRIO_PROCESS with a thread id is that thread's own.
  const auto thread = static_cast<id_t>(syscall(SYS_gettid));
  if (getpriority(PRIO_PROCESS, thread) < kBackgroundNice)
    setpriority(PRIO_PROCESS, thread, kBackgroundNice);
}

}  // namespace platform

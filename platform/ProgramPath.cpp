#include "platform/ProgramPath.h"

#include <unistd.h>

#include <vector>

namespace platform {

std::string ProgramFileName() {
  // readlink does not say how long the target is; grow until it fits.
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    const auto used = static_cast<std::size_t>(length);
    if (used < buffer.size()) return std::string(buffer.data(), used);
    buffer.resize(buffer.size() * 2);
  }
}

std::string FolderOfPath(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  // Collapse a run of separators before the name, but keep the root's own.
  const auto end = path.find_last_not_of('/', slash);
  if (end == std::string::npos) return "/";
  return path.substr(0, end + 1);
}

std::string ProgramFolder() { return FolderOfPath(ProgramFileName()); }

}  // namespace platform

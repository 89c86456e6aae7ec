#pragma once
// The folder a playlist's relative paths are taken against: the list's own,
// made absolute against the working folder. Shared by reading and writing
// so that what one writes the other resolves to the same path.
#include <unistd.h>

#include <string>

namespace disc::detail {

inline std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::string cwd(4096, '\0');
  if (!::getcwd(cwd.data(), cwd.size())) return "/" + path;  // no working folder: the root
  cwd.resize(cwd.find('\0'));
  return (cwd == "/" ? cwd : cwd + '/') + path;
}

// Ends in "/", so a path below it begins with it.
inline std::string ListFolder(const std::string& listPath) {
  const std::string full = AbsolutePath(listPath);
  return full.substr(0, full.rfind('/') + 1);
}

}  // namespace disc::detail

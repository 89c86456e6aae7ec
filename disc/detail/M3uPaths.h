#pragma once
// How a playlist's lines name files, shared by reading and writing so that
// what one writes the other reads back as the same path.
#include <unistd.h>

#include <string>
#include <string_view>

namespace disc::detail {

inline std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  std::string cwd(4096, '\0');
  if (!::getcwd(cwd.data(), cwd.size())) return "/" + path;  // no working folder: the root
  cwd.resize(cwd.find('\0'));
  return (cwd == "/" ? cwd : cwd + '/') + path;
}

// The folder relative paths are taken against: the list's own, made absolute
// against the working folder. Ends in "/", so a path below it begins with it.
inline std::string ListFolder(const std::string& listPath) {
  const std::string full = AbsolutePath(listPath);
  return full.substr(0, full.rfind('/') + 1);
}

// True when the reader takes line as it stands for a path relative to the
// list's folder: not blank, no comment, no address, no leading "/" or "./".
// Any other relative path is written with "./" in front, which the reader
// takes off again.
bool ReadsAsRelative(std::string_view line);

}  // namespace disc::detail

/*
 * Chooses the settings folder and, as a separate step, creates folders. SettingsFolder only falls
 * back to the environment or password database when the program folder is not writable, and
 * choosing creates nothing.
 */
#include "platform/SettingsPath.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry also returns 0 but leaves found null. pw_dir points into buffer, so it
  // is copied out on return.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return {};
}

// The base directory spec ignores relative paths in its variables.
std::string ConfigHome() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const std::string home = HomeFolder();
  if (home.empty() || home[0] != '/') return {};
  return (home == "/" ? std::string() : home) + "/.config";
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string UserSettingsFolder() {
  const std::string base = ConfigHome();
  return base.empty() ? std::string() : base + "/sonelka";
}

std::string SettingsFolder(const std::string& programFolder) {
  if (::access(programFolder.c_str(), W_OK) == 0) return programFolder;
  const std::string user = UserSettingsFolder();
  return user.empty() ? programFolder : user;
}

bool MakeFolders(const std::string& folder) {
  if (folder.empty()) return false;
  if (IsFolder(folder)) return true;
  const auto slash = folder.rfind('/');
  // "name" and "/name" have no parent to make; "/a//b" gives "/a".
  const auto parentEnd = slash == std::string::npos || slash == 0
                             ? std::string::npos
                             : folder.find_last_not_of('/', slash);
  if (parentEnd != std::string::npos && !MakeFolders(folder.substr(0, parentEnd + 1))) return false;
  // EEXIST is fine if a folder is there: another process may have just made it, or for "/a/b/" the
  // recursion made "/a/b".
  return ::mkdir(folder.c_str(), 0700) == 0 || (errno == EEXIST && IsFolder(folder));
}

}  // namespace platform

/*
 * Resolves the target, writes and syncs a temporary file in the same folder, then renames it over
 * the target. The same folder keeps both names on one file system, which rename needs. The first
 * errno is carried through the remaining steps, so the descriptor is closed and the temporary file
 * removed on failure.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

namespace platform {
namespace {

int WriteAll(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    // write may take only part of the text; the loop goes on from there.
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// A link is followed, so the rename replaces the file it names and not the link.
std::optional<std::string> ResolveTarget(const std::string& path) {
  struct stat st {};
  // A path that does not exist yet is returned as it stands, so new files can be created; a
  // dangling link fails in realpath instead.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) return std::nullopt;
  return std::string(resolved);
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens a fresh file beside target; mode 0666 lets the umask decide, as for
// any new file.
int CreateTempBeside(const std::string& target, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  std::size_t slash = target.rfind('/');
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string folder = FolderOf(target);
  if (folder != "/") folder += '/';
  for (int attempt = 0; attempt < 100; ++attempt) {
    // For "/x/a", process 123 and counter 0 this gives "/x/.a.tmp123.0"; the counter keeps threads
    // of one process apart.
    tempPath = folder + '.' + base + ".tmp" + std::to_string(::getpid()) + '.' +
               std::to_string(counter.fetch_add(1));
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

int ReplaceFile(const std::string& path, std::string_view text) {
  auto target = ResolveTarget(path);
  if (!target) return errno;
  struct stat old {};
  bool existed = ::stat(target->c_str(), &old) == 0;
  std::string tempPath;
  int fd = CreateTempBeside(*target, tempPath);
  if (fd < 0) return errno;
  int error = WriteAll(fd, text);
  // fchmod ignores the umask, so the old mode is restored exactly.
  if (error == 0 && existed && ::fchmod(fd, old.st_mode & 07777) != 0) error = errno;
  // Synced before the rename, or a crash could leave the name on incomplete data.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(tempPath.c_str(), target->c_str()) != 0) error = errno;
  if (error != 0) ::unlink(tempPath.c_str());
  return error;
}

}  // namespace platform

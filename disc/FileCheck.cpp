/*
 * Sorts paths into those that can be opened for reading and those that cannot, each of the latter
 * with a reason, and turns the second list into one message. The reason string carries the
 * verdict: empty means readable.
 */
#include "disc/FileCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "disc/Texts.h"

namespace disc {
namespace {

// Empty when path names a regular file this process can open for reading.
std::string WhyUnreadable(const std::string& path) {
  // stat follows links, so a link to a regular file passes and a dangling one gives the system's
  // reason.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  // Tested before opening, since a folder can be opened read-only without an error.
  if (S_ISDIR(st.st_mode)) return "ein Ordner, keine Datei";
  if (!S_ISREG(st.st_mode)) return "keine gewöhnliche Datei";
  // Non-blocking, so that a FIFO put in its place meanwhile cannot hang the check.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return {};
}

}  // namespace

FileCheck CheckFiles(const std::vector<std::string>& paths) {
  FileCheck check;
  for (const std::string& path : paths) {
    std::string reason = WhyUnreadable(path);
    if (reason.empty()) {
      check.Readable.push_back(path);
    } else {
      check.Rest.push_back({path, std::move(reason)});
    }
  }
  return check;
}

std::string UnreadableText(const std::vector<UnreadableFile>& files) {
  if (files.empty()) return {};
  // Longer lists are cut: 12 files give 10 lines and then "… und 2 weitere".
  constexpr std::size_t kNamed = 10;
  std::string text = files.size() == 1 ? "1 Titel kann nicht gelesen werden:"
                                       : Grouped(static_cast<std::int64_t>(files.size())) +
                                             " Titel können nicht gelesen werden:";
  for (std::size_t i = 0; i < files.size() && i < kNamed; ++i)
    text += '\n' + ShownText(files[i].Path, 200) + " (" + files[i].Reason + ')';
  if (files.size() > kNamed)
    text += "\n… und " + Grouped(static_cast<std::int64_t>(files.size() - kNamed)) + " weitere";
  return text;
}

}  // namespace disc

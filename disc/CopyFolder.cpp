// The subfolder "cd" that receives the CD-ready copies: never a way out of
// the export folder.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "disc/Texts.h"
#include "disc/detail/Errors.h"
#include "disc/detail/Export.h"

namespace disc::detail {
namespace {

std::string Quoted(std::string_view path) { return "„" + ShownText(path, 300) + "“"; }

// The path with every link resolved; empty, errno set, when it leads nowhere.
std::string RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  return real ? std::string(real.get()) : std::string();
}

// What the link says, as `ls -l` shows it.
std::string LinkText(const std::string& path) {
  std::string target(PATH_MAX, '\0');
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return target;
}

}  // namespace

std::string CopyFolderRefusal(const std::string& folder) {
  const std::string cd = folder == "/" ? "/cd" : folder + "/cd";
  struct stat st {};
  if (::lstat(cd.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
  const std::string link = "Der Ordner " + Quoted(cd) + " ist ein Verweis auf ";
  const std::string ask = "; bitte den Verweis entfernen oder einen anderen Exportordner wählen";
  const std::string target = RealPath(cd);
  if (target.empty()) {
    const int error = errno;
    return link + Quoted(LinkText(cd)) + ", der ins Leere führt (" + ErrnoText(error) + ")" + ask;
  }
  const std::string root = RealPath(folder);
  if (root == "/" || target == root || target.rfind(root + '/', 0) == 0) return {};
  return link + Quoted(target) +
         " außerhalb des Exportordners: die CD-fertigen Kopien würden dort landen" + ask;
}

}  // namespace disc::detail

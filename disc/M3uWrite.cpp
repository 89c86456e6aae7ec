/*
 * Builds the whole text of a playlist in memory and then replaces the file with it in one step.
 * Each path is checked before it is added, so an entry that cannot be listed raises before
 * anything on disk is touched.
 */
#include <cerrno>
#include <cmath>
#include <cstring>

#include "disc/M3u.h"
#include "disc/Texts.h"
#include "disc/detail/M3uPaths.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"

namespace disc {
namespace {

Exception WriteError(const std::string& listPath, const std::string& reason) {
  return Exception("Abspielliste " + listPath + " kann nicht geschrieben werden: " + reason);
}

void CheckCarried(const std::string& listPath, const std::string& path) {
  if (path.empty()) throw WriteError(listPath, "ein Eintrag hat keinen Pfad");
  // The length 3 is needed: without it the view would end at the NUL and not search for it.
  if (path.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    throw WriteError(listPath, "der Pfad „" + ShownText(path, 200) +
                                   "“ enthält einen Zeilenumbruch oder ein Nullzeichen");
  }
}

std::string ListedPath(const std::string& folder, const std::string& path) {
  const std::string full = detail::AbsolutePath(path);
  // With the folder "/m/", "/m/a.wav" is listed as "a.wav" and "/m/#1.wav" as "./#1.wav", which
  // the reader would otherwise skip as a comment.
  if (full.size() <= folder.size() || full.compare(0, folder.size(), folder) != 0) return full;
  std::string relative = full.substr(folder.size());
  return detail::ReadsAsRelative(relative) ? relative : "./" + relative;
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  // A dot in front is part of the name: ".wav" stays, "a.b.wav" becomes "a.b".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

long long RoundedSeconds(double seconds) {
  // Unknown lengths are written as -1. The upper bound keeps llround within long long.
  if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e15) return -1;
  return std::llround(seconds);
}

}  // namespace

std::string M3uText(const std::string& listPath, const std::vector<M3uEntry>& entries) {
  const std::string folder = detail::ListFolder(listPath);
  std::string text = "#EXTM3U\n";
  for (const M3uEntry& entry : entries) {
    CheckCarried(listPath, entry.Path);
    text += "#EXTINF:" + std::to_string(RoundedSeconds(entry.Seconds)) + ',' + NameOf(entry.Path) +
            '\n' + ListedPath(folder, entry.Path) + '\n';
  }
  return text;
}

void WriteM3u(const std::string& listPath, const std::vector<M3uEntry>& entries) {
  const std::string text = M3uText(listPath, entries);
  if (const int error = platform::ReplaceFile(listPath, text); error != 0)
    throw WriteError(listPath, std::strerror(error));
}

}  // namespace disc

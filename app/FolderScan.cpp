/*
 * Reads a folder in one pass, keeps the entries a predicate accepts and sorts their names. The
 * listings share ListEntries and differ in the predicate they hand it; the path helpers below work
 * on the text alone, except CanEnterFolder, which asks the file system.
 */
#include "app/FolderScan.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <string>
#include <vector>

#include "app/PathText.h"

namespace sonelka {

namespace {

// The kind of an entry, following a symbolic link to what it names.
mode_t EntryKind(int dirFd, const dirent& entry) {
  // A link, or a file system that reports no kind, costs a stat. A broken link yields 0 and so
  // counts as neither file nor folder.
  switch (entry.d_type) {
    case DT_REG:
      return S_IFREG;
    case DT_DIR:
      return S_IFDIR;
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat info;
      return fstatat(dirFd, entry.d_name, &info, 0) == 0 ? (info.st_mode & S_IFMT) : 0;
    }
    default:
      return 0;
  }
}

// Names equal but for case fall back to the exact comparison, so "A.wav" comes before "a.wav"
// whatever order readdir gave them.
bool NameBefore(const QString& a, const QString& b) {
  const int folded = a.compare(b, Qt::CaseInsensitive);
  return folded != 0 ? folded < 0 : a < b;
}

template <typename Keep>
QStringList ListEntries(const QString& folder, Keep keep) {
  QStringList names;
  DIR* dir = opendir(PathBytes(folder).c_str());
  if (!dir) return names;
  while (const dirent* entry = readdir(dir)) {
    // Drops "." and ".." too, so a folder is not listed as its own subfolder.
    if (entry->d_name[0] == '.') continue;
    if (keep(dirfd(dir), *entry)) names.append(PathText(entry->d_name));
  }
  closedir(dir);
  std::sort(names.begin(), names.end(), NameBefore);
  return names;
}

}  // namespace

QStringList ListMatchingFiles(const QString& folder, const QString& mask) {
  const std::string pattern = PathBytes(mask);
  return ListEntries(folder, [&](int dirFd, const dirent& entry) {
    // The cheap name test first: most entries of a big folder fail it or pass
    // it without a stat.
    return fnmatch(pattern.c_str(), entry.d_name, FNM_CASEFOLD) == 0 &&
           EntryKind(dirFd, entry) == S_IFREG;
  });
}

QStringList ListMatchingFiles(const QString& folder, const QStringList& masks) {
  std::vector<std::string> patterns;
  for (const QString& mask : masks) patterns.push_back(PathBytes(mask));
  // With no masks any_of is false and nothing is listed.
  return ListEntries(folder, [&](int dirFd, const dirent& entry) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) {
                         return fnmatch(pattern.c_str(), entry.d_name, FNM_CASEFOLD) == 0;
                       }) &&
           EntryKind(dirFd, entry) == S_IFREG;
  });
}

QStringList ListSubfolders(const QString& folder) {
  return ListEntries(
      folder, [](int dirFd, const dirent& entry) { return EntryKind(dirFd, entry) == S_IFDIR; });
}

bool CanEnterFolder(const QString& folder) {
  const std::string path = PathBytes(folder);
  struct stat info;
  // Reading permission lists the names; search permission reaches what they name.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         access(path.c_str(), R_OK | X_OK) == 0;
}

QString CleanFolderPath(const QString& path) {
  if (!path.startsWith('/')) return {};
  return QDir::cleanPath(path);
}

QString ParentFolder(const QString& folder) {
  const qsizetype slash = folder.lastIndexOf('/');
  // Expects a cleaned path: "/music/cd" gives "/music", while "/music/" would give "/music" as
  // well. A slash at 0, or none, gives "/".
  return slash <= 0 ? QStringLiteral("/") : folder.left(slash);
}

QString JoinPath(const QString& folder, const QString& name) {
  return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

}  // namespace sonelka

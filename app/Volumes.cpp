/*
 * Lists mounted volumes as drives and finds the one a path belongs to. Mounted gathers them from
 * the system, the constructor cleans and sorts them, and DriveOf picks among them with
 * IsFolderPrefix.
 */
#include "app/Volumes.h"

#include <QDir>
#include <QStorageInfo>
#include <algorithm>

namespace sonelka {

Volumes::Volumes(QList<Volume> volumes) : volumes_(std::move(volumes)) {
  for (Volume& volume : volumes_) volume.Root = QDir::cleanPath(volume.Root);
  std::sort(volumes_.begin(), volumes_.end(), [](const Volume& a, const Volume& b) {
    // Just one of the two is "/": it goes first.
    if ((a.Root == "/") != (b.Root == "/")) return a.Root == "/";
    return a.Root < b.Root;
  });
}

Volumes Volumes::Mounted() {
  QList<Volume> volumes;
  bool hasRoot = false;
  for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
    const QString root = info.rootPath();
    // A root mounted over twice is one drive.
    const bool known = std::any_of(volumes.begin(), volumes.end(),
                                   [&](const Volume& v) { return v.Root == root; });
    if (known || !info.isValid() || !info.isReady()) continue;
    const QString name = info.name();
    volumes.append(Volume{root, name.isEmpty() ? root : root + " [" + name + "]"});
    hasRoot = hasRoot || root == "/";
  }
  // Every absolute path must have a drive, even where the mount table is hidden.
  if (!hasRoot) volumes.append(Volume{"/", "/"});
  // The constructor sorts, so a "/" appended last still ends up first.
  return Volumes(std::move(volumes));
}

bool IsFolderPrefix(const QString& root, const QString& path) {
  if (!path.startsWith(root)) return false;
  // The match must end at a folder boundary: "/media/a" holds "/media/a/x" but not "/media/ab".
  // The root "/" brings its own slash.
  return path.size() == root.size() || root.endsWith('/') || path[root.size()] == '/';
}

QString Volumes::DriveOf(const QString& path) const {
  QString best;
  if (!path.startsWith('/')) return best;
  for (const Volume& volume : volumes_) {
    // The longest root wins: with "/" and "/home" listed, "/home/x" gives "/home".
    if (IsFolderPrefix(volume.Root, path) && volume.Root.size() > best.size()) best = volume.Root;
  }
  return best;
}

}  // namespace sonelka

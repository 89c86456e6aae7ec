#pragma once
// The machine's "drives": its mounted volumes, named by their root folders.
// The drive of a path is the volume whose root is its longest prefix.
#include <QString>
#include <QStringList>

namespace sonelka {

class Volumes {
 public:
  struct Volume {
    QString Root;     // "/" or a mount point without a trailing "/"
    QString Caption;  // what the drive combo box shows
  };

  // The given volumes, "/" first and the rest sorted by root.
  explicit Volumes(QList<Volume> volumes);
  // The volumes mounted now.
  static Volumes Mounted();

  const QList<Volume>& List() const { return volumes_; }
  // The root of the volume holding an absolute path; "" when none does
  // (a relative path, or a path outside every listed volume).
  QString DriveOf(const QString& path) const;

 private:
  QList<Volume> volumes_;
};

// Whether `root` is `path` itself or one of its parent folders.
bool IsFolderPrefix(const QString& root, const QString& path);

}  // namespace sonelka

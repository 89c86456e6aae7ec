#include "app/EntryText.h"

#include <QStringList>

namespace sonelka {

namespace {

const QString kEllipsis = QStringLiteral("…");

// text with its middle replaced by "…" so that it fits, as much kept as can be.
QString ElidedMiddle(const QString& text, int width, const TextWidth& widthOf) {
  for (qsizetype keep = text.size() - 1; keep > 0; --keep) {
    const qsizetype front = (keep + 1) / 2;
    const QString shown = text.left(front) + kEllipsis + text.right(keep - front);
    if (widthOf(shown) <= width) return shown;
  }
  return kEllipsis;
}

}  // namespace

QString ShownPath(const QString& path, int width, const TextWidth& widthOf) {
  if (widthOf(path) <= width) return path;
  const qsizetype slash = path.lastIndexOf('/');
  const QString name = path.mid(slash + 1);
  if (widthOf(name) > width) return ElidedMiddle(name, width, widthOf);
  const QStringList folders = path.left(slash).split('/', Qt::SkipEmptyParts);
  const qsizetype count = folders.size();
  const QString head = path.startsWith('/') ? "/" + folders.value(0) : folders.value(0);
  // The most of the folders nearest the file first: they tell titles apart.
  for (qsizetype kept = count - 1; kept > 0; --kept) {
    const QString tail = folders.mid(count - kept).join('/') + '/' + name;
    if (kept <= count - 2) {
      const QString withHead = head + '/' + kEllipsis + '/' + tail;
      if (widthOf(withHead) <= width) return withHead;
    }
    const QString shortened = kEllipsis + '/' + tail;
    if (widthOf(shortened) <= width) return shortened;
  }
  const QString bare = kEllipsis + '/' + name;
  return widthOf(bare) <= width ? bare : name;
}

}  // namespace sonelka

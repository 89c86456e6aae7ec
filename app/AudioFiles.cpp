/*
 * Hands the extensions that disc knows to Qt code, as glob masks and as a name test.
 */
#include "app/AudioFiles.h"

#include "app/PathText.h"
#include "disc/Formats.h"

namespace sonelka {

const QStringList& OtherAudioMasks() {
  // Built on the first call, then shared.
  static const QStringList masks = [] {
    QStringList all;
    for (const std::string& extension : disc::OtherAudioExtensions())
      all << "*." + QString::fromStdString(extension);
    return all;
  }();
  return masks;
}

bool IsOtherAudioFile(const QString& name) { return disc::HasOtherAudioExtension(PathBytes(name)); }

}  // namespace sonelka

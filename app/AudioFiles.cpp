#include "app/AudioFiles.h"

namespace sonelka {

const QStringList& OtherAudioMasks() {
  static const QStringList masks{"*.flac", "*.ogg", "*.oga",  "*.opus",
                                 "*.mp3",  "*.aif", "*.aiff", "*.aifc"};
  return masks;
}

bool IsOtherAudioFile(const QString& name) {
  const qsizetype dot = name.lastIndexOf('.');
  if (dot < 0 || name.indexOf('/', dot) >= 0) return false;
  const QString mask = "*" + name.mid(dot).toLower();
  return OtherAudioMasks().contains(mask);
}

}  // namespace sonelka

/*
 * Wraps the platform's path conversion for QString, passing the 16-bit units across unchanged in
 * both directions. ReadablePath loses the kept bytes, so its result must not be used to open a
 * file.
 */
#include "app/PathText.h"

#include "platform/PathText.h"

namespace sonelka {

QString PathText(std::string_view bytes) {
  const std::u16string text = platform::PathUtf16(bytes);
  // Copied as they are: QString::fromUtf16 would replace the lone surrogates.
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::string PathBytes(const QString& text) {
  return platform::PathBytes(std::u16string_view(
      reinterpret_cast<const char16_t*>(text.constData()), static_cast<std::size_t>(text.size())));
}

QString ReadablePath(const QString& text) {
  QString readable = text;
  for (qsizetype i = 0; i < readable.size(); ++i) {
    if (readable[i].isHighSurrogate() && i + 1 < readable.size() &&
        readable[i + 1].isLowSurrogate()) {
      // Skips the low half too, which would otherwise count as a lone surrogate and be replaced.
      ++i;
    } else if (readable[i].isSurrogate()) {
      readable[i] = QChar::ReplacementCharacter;
    }
  }
  return readable;
}

}  // namespace sonelka

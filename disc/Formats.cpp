/*
 * Recognises compressed and AIFF titles purely by file name; the lookup shares one list, built on
 * the first call.
 */
#include "disc/Formats.h"

#include <algorithm>
#include <cctype>

namespace disc {

const std::vector<std::string>& OtherAudioExtensions() {
  static const std::vector<std::string> extensions{"flac", "ogg", "oga",  "opus",
                                                   "mp3",  "aif", "aiff", "aifc"};
  return extensions;
}

bool HasOtherAudioExtension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  // A dot before a later slash belongs to a folder: "/a/b.flac/titel" has no extension.
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto& known = OtherAudioExtensions();
  return std::find(known.begin(), known.end(), extension) != known.end();
}

}  // namespace disc

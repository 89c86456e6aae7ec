/*
 * Turns an errno value into the reason text for a message; codes without a wording of their own
 * here fall back to std::strerror, whose text follows the locale.
 */
#pragma once
// German reasons for the file errors the export meets.
#include <cerrno>
#include <cstring>
#include <string>

namespace disc::detail {

inline std::string ErrnoText(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return "kein Platz mehr auf dem Datenträger";
    case EACCES:
    case EPERM:
      return "keine Berechtigung";
    case EFBIG:
      return "die Datei wird zu groß für den Datenträger";
    case EROFS:
      return "der Datenträger ist schreibgeschützt";
    case ENOENT:
      return "nicht gefunden";
    default:
      return std::strerror(error);
  }
}

}  // namespace disc::detail

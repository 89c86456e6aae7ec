#pragma once
// A file read whole, up to a size, for the readers of what users pick.
#include <cerrno>
#include <cstddef>
#include <fstream>
#include <string>

#include "disc/detail/Errors.h"
#include "platform/Exception.h"

namespace disc::detail {

// The bytes of the file at path, at most `most` of them. Raises Exception
// "<named><path> kann nicht gelesen werden: <reason>", where tooLarge is
// the reason for a larger file. Read a piece at a time: a buffer of the
// largest size allowed, made for every file, cost more than the rest of
// opening a full project.
inline std::string ReadWhole(const std::string& path, std::size_t most, const std::string& named,
                             const std::string& tooLarge) {
  std::ifstream in(path, std::ios::binary);
  auto fail = [&](const std::string& reason) {
    return Exception(named + path + " kann nicht gelesen werden: " + reason);
  };
  if (!in) throw fail(ErrnoText(errno));
  std::string bytes;
  std::string piece(64 * 1024, '\0');
  while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
    bytes.append(piece, 0, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > most) throw fail(tooLarge);
  }
  if (in.bad()) throw fail(ErrnoText(errno));
  return bytes;
}

}  // namespace disc::detail

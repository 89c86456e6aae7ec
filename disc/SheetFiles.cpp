// A sheet read from its file, and the files it names looked up where it
// lies: inside its folder only, links followed, lengths as decoded.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "disc/Export.h"
#include "disc/SheetRead.h"
#include "disc/Texts.h"
#include "disc/detail/Errors.h"
#include "disc/detail/M3uPaths.h"
#include "disc/detail/SheetText.h"
#include "platform/Exception.h"

namespace disc {
namespace {

// No sheet of 99 tracks comes near this; a device or a huge file named by
// mistake is refused instead of read into memory.
constexpr off_t kMaxSheetBytes = off_t{4} << 20;
constexpr std::size_t kSheetShownBytes = 200;
// Entries named one by one before a message only counts the rest.
constexpr std::size_t kNamedLeft = 10;

// realpath allocates its result with malloc, so free must release it. On failure nothing is freed,
// and errno still tells the caller why.
std::optional<std::string> SheetRealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  if (!real) return std::nullopt;
  return std::string(real.get());
}

std::string ReadBytes(const std::string& sheetPath, SheetKind kind) {
  const auto fail = [&](const std::string& reason) {
    return Exception(detail::SheetWord(kind) + ' ' + ShownText(sheetPath, kSheetShownBytes) +
                     " kann nicht gelesen werden: " + reason);
  };
  const int fd = ::open(sheetPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw fail(detail::ErrnoText(errno));
  struct stat info {};
  // Asked of the open descriptor, so the file checked is the one read. The size alone would not
  // do: a device can report 0.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxSheetBytes) {
    ::close(fd);
    throw fail("keine Textdatei einer CD");
  }
  // The size is fixed here: the loop reads no more than these bytes, and an empty file gives an
  // empty string.
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Kept before close, which may set errno anew.
      const int error = errno;
      ::close(fd);
      throw fail(n == 0 ? "kürzer geworden" : detail::ErrnoText(error));
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return bytes;
}

}  // namespace

SheetDisc ReadSheet(const std::string& sheetPath) {
  // A name with neither ending is read as a CUE sheet.
  const SheetKind kind = SheetKindOf(sheetPath).value_or(SheetKind::Cue);
  const std::string bytes = ReadBytes(sheetPath, kind);
  const std::string folder = detail::ListFolder(sheetPath);
  const std::optional<std::string> realFolder = SheetRealPath(folder);
  // Holds realFolder by reference, so it must not be kept past this call. The checks go from place
  // to format to rate, and the first that fails gives the reason.
  const SheetFileLookup lookup = [&](const std::string& path) -> SheetFileFacts {
    const std::optional<std::string> real = SheetRealPath(path);
    if (!real) return {std::nullopt, detail::ErrnoText(errno)};
    // A link inside the folder may lead out of it: the standard safe form
    // is the place the file really lies.
    if (!realFolder || !real->starts_with(*realFolder == "/" ? "/" : *realFolder + '/')) {
      // The '/' added to the folder keeps its neighbours out: /cd/a does not cover /cd/ab/x.wav.
      // The root already ends in one.
      return {std::nullopt,
              "führt aus dem Ordner der Datei hinaus (" + ShownText(*real, kSheetShownBytes) + ")"};
    }
    std::string damage;
    const std::optional<SourceFormat> format = ProbeSource(path, &damage);
    if (!format) {
      // A file libsndfile cannot open leaves damage empty and gets the general reason.
      return {std::nullopt, damage.empty() ? "keine Audiodatei, die Sonelka lesen kann" : damage};
    }
    // Frames are handed on unconverted: 10 seconds at 48,000 Hz are 480,000 frames, which would
    // count as about 10.9 seconds at the CD's rate.
    if (format->Rate != kCdRate) {
      return {std::nullopt, "hat " + Grouped(format->Rate) +
                                " Hz; die Zeiten der Datei gelten für die 44.100 Hz einer CD"};
    }
    return {format->Frames, {}};
  };
  return kind == SheetKind::Cue ? ParseCue(bytes, sheetPath, lookup)
                                : ParseToc(bytes, sheetPath, lookup);
}

DiscChoices ReadSheetChoices(const std::string& sheetPath, std::vector<SheetLeft>& left) {
  return SheetChoices(ReadSheet(sheetPath), sheetPath, left);
}

std::string SheetLeftText(const std::string& sheetPath, const std::vector<SheetLeft>& left) {
  if (left.empty()) return {};
  const SheetKind kind = SheetKindOf(sheetPath).value_or(SheetKind::Cue);
  std::string text = "Aus der " + detail::SheetWord(kind) + ' ' +
                     ShownText(sheetPath, kSheetShownBytes) +
                     " übernimmt Sonelka nicht, was die CD noch nicht tragen kann:";
  // With 12 entries, 10 get a line and the last line counts the other 2; with exactly 10 there is
  // no such last line.
  for (std::size_t i = 0; i < left.size() && i < kNamedLeft; ++i) {
    text += "\nZeile " + std::to_string(left[i].Line) + ": " + left[i].What;
  }
  if (left.size() > kNamedLeft) {
    text += "\n… und " + Grouped(static_cast<std::int64_t>(left.size() - kNamedLeft)) + " weitere";
  }
  return text;
}

}  // namespace disc

// The sheets' lines, times and paths, and their refusals.
#include "disc/detail/SheetText.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include "disc/Texts.h"
#include "disc/detail/Errors.h"
#include "disc/detail/Export.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

namespace disc::detail {
namespace {

using platform::AppendUtf8;

constexpr std::size_t kSheetErrorShown = 200;

// U+20AC and the others Windows-1252 puts at 0x80..0x9F; 0 where it puts
// none (those bytes are taken as Latin-1's control characters).
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// UTF-16 (big- or little-endian, after its byte order mark) as UTF-8; a
// lone surrogate gives U+FFFD.
std::string Utf8OfUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
  };
  // A single byte left at the end forms no unit and is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) < 0xE000) {
      // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

char SheetAsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string SheetWord(SheetKind kind) { return kind == SheetKind::Cue ? "CUE-Datei" : "TOC-Datei"; }

void RefuseSheet(SheetKind kind, const std::string& sheetPath, const SheetLineError& error) {
  throw Exception(SheetWord(kind) + ' ' + ShownText(sheetPath, kSheetErrorShown) + ", Zeile " +
                  std::to_string(error.Line) + ": " + error.Reason);
}

// One sequence that is not UTF-8 makes every byte of the text a character of its own: 0x80 gives
// U+20AC, 0xE4 gives U+00E4, and 0x81, with 0 in the table, U+0081. SheetLines calls this line by
// line, so a sheet may mix both.
std::string Utf8OfSheetText(std::string_view bytes) {
  if (IsUtf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    const char32_t windows = c >= 0x80 && c < 0xA0 ? kWindows1252[c - 0x80] : 0;
    AppendUtf8(out, windows != 0 ? windows : c);
  }
  return out;
}

// Blank lines are kept, so index i is line i + 1 of the sheet: "a\r\n\r\nb" gives "a", "" and "b".
// A break at the very end adds no line, and empty input gives none.
std::vector<std::string> SheetLines(std::string_view bytes) {
  std::string utf16;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    // Converted before the split: the zero byte of each ASCII character in UTF-16 would be refused
    // below. utf16 stands outside the branch because bytes views it throughout the loop.
    utf16 = Utf8OfUtf16(bytes.substr(2), bytes[0] == '\xFE');
    bytes = utf16;
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
  }
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find_first_of("\r\n");
    const std::string_view line = bytes.substr(0, end);
    const std::size_t number = lines.size() + 1;
    if (line.find('\0') != std::string_view::npos) {
      throw SheetLineError{number, "ein Nullzeichen: keine Textdatei"};
    }
    // Converted first, as the limit counts UTF-8 bytes.
    lines.push_back(Utf8OfSheetText(line));
    // libcue cuts a longer text, also inside a character.
    if (lines.back().size() > kMaxSheetLine) {
      throw SheetLineError{number, "länger als " + Grouped(kMaxSheetLine) + " Bytes"};
    }
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + (bytes.substr(end).starts_with("\r\n") ? 2 : 1));
  }
  return lines;
}

// 03:58:20 gives (3 * 60 + 58) * 75 + 20 = 17,870 sectors. Minutes may pass 59, up to 999.
std::optional<std::int64_t> MsfSectors(std::string_view text) {
  int parts[3] = {};
  for (int p = 0; p < 3; ++p) {
    const std::size_t end = p < 2 ? text.find(':') : text.size();
    if (end == std::string_view::npos || end == 0 || end > 3) return std::nullopt;
    const auto [at, error] = std::from_chars(text.data(), text.data() + end, parts[p]);
    // The number must fill its part. This also refuses a fourth part: in 1:2:3:4 reading stops at
    // the last colon.
    if (error != std::errc() || at != text.data() + end) return std::nullopt;
    // The last part has no colon behind it, and remove_prefix must not go past the end.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  if (parts[1] >= 60 || parts[2] >= kSectorsPerSecond) return std::nullopt;
  return (std::int64_t{parts[0]} * 60 + parts[1]) * kSectorsPerSecond + parts[2];
}

// Judges the text alone and follows no links; ReadSheet's lookup checks the real place. folder
// must end in '/': the name is appended to it without a separator, and an absolute name is
// compared with it as a prefix.
std::optional<std::string> PathInside(const std::string& folder, std::string_view name) {
  if (name.empty()) return std::nullopt;
  std::string_view rest = name;
  if (name.front() == '/') {
    // Absolute: taken where it names a place below the folder.
    const std::string_view top(folder);
    if (!name.starts_with(top)) return std::nullopt;
    rest = name.substr(top.size());
  }
  std::vector<std::string_view> parts;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part == "..") {
      // A step above the folder is refused at once, even where the name would come back:
      // "../cd/a.wav" fails, while "x/../a.wav" gives a.wav in the folder.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  // Nothing left, as of "x/..", means the folder itself, and a '/' at the end names a folder, not
  // a file.
  if (parts.empty() || name.back() == '/') return std::nullopt;
  std::string path = folder;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) path += '/';
    path += parts[i];
  }
  return path;
}

std::int64_t PiecesFrames(const std::vector<SheetPiece>& pieces) {
  std::int64_t frames = 0;
  for (const SheetPiece& piece : pieces) frames += piece.Frames;
  return frames;
}

}  // namespace disc::detail

namespace disc {

std::optional<SheetKind> SheetKindOf(const std::string& path) {
  // Keeps size() - 4, which is unsigned, from wrapping round.
  if (path.size() < 4) return std::nullopt;
  std::string ending = path.substr(path.size() - 4);
  for (char& c : ending) c = detail::SheetAsciiLower(c);
  if (ending == ".cue") return SheetKind::Cue;
  if (ending == ".toc") return SheetKind::Toc;
  return std::nullopt;
}

}  // namespace disc

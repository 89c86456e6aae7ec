/*
 * Turns the bytes of a playlist into full paths plus a report of the lines it had to skip. ReadM3u
 * loads the file and picks the charset, then ParseM3u splits the bytes into lines, converts each
 * to UTF-8 and hands it to Interpret, which decides between path and skip reason. Line numbers
 * count every physical line, blank ones and comments included, so a reported number matches what
 * an editor shows. ReadsAsRelative applies the same tests as Interpret, and the two must change
 * together.
 */
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "disc/M3u.h"
#include "disc/Texts.h"
#include "disc/detail/M3uPaths.h"
#include "platform/Exception.h"

namespace disc {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::size_t kShownBytes = 120;
// No list a person keeps comes near this; a device or a huge file named by
// mistake is refused instead of read into memory.
constexpr off_t kMaxListBytes = off_t{64} << 20;

// Plain ASCII on purpose: tolower would follow the locale the program has set.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool IsUtf8Name(std::string_view charset) {
  return SameAscii(charset, "UTF-8") || SameAscii(charset, "UTF8");
}

// Converts line by line into UTF-8; a line it cannot convert stays as it is.
class ToUtf8 {
 public:
  explicit ToUtf8(const std::string& charset) {
    // For a charset iconv does not know, iconv_open returns the same -1 as kNone, so lines then
    // pass through as their bytes, just as they do for UTF-8.
    if (!IsUtf8Name(charset)) cd_ = ::iconv_open("UTF-8", charset.c_str());
  }
  ~ToUtf8() {
    if (cd_ != kNone) ::iconv_close(cd_);
  }
  // A copy would close the same descriptor a second time.
  ToUtf8(const ToUtf8&) = delete;
  ToUtf8& operator=(const ToUtf8&) = delete;

  std::string operator()(std::string_view line) {
    if (cd_ == kNone) return std::string(line);
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh start for every line
    // Four bytes for each input byte, the longest UTF-8 sequence, and a little over. Should it
    // still not suffice, iconv fails and the line is kept as its bytes.
    std::string out(line.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(line.data());
    std::size_t inLeft = line.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    // The second call, without input, flushes what a stateful charset still holds back; it has to
    // come before toLeft is used to cut the result.
    if (::iconv(cd_, &in, &inLeft, &to, &toLeft) == static_cast<std::size_t>(-1) ||
        ::iconv(cd_, nullptr, nullptr, &to, &toLeft) == static_cast<std::size_t>(-1)) {
      return std::string(line);
    }
    out.resize(out.size() - toLeft);
    return out;
  }

 private:
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
  iconv_t cd_ = kNone;
};

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The scheme of "scheme://…", or empty for a line that is no such address.
std::string_view SchemeOf(std::string_view line) {
  const std::size_t colon = line.find("://");
  if (colon == std::string_view::npos || colon == 0) return {};
  const auto isAlpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!isAlpha(line[0])) return {};
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = line[i];
    if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
  }
  return line.substr(0, colon);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "%20" and the like; a "%" not followed by two hex digits stays as it is.
std::string PercentDecoded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Both digits must lie inside the string: "a%20b" becomes "a b", while "50%" and "%zz" stay as
    // written. Skipping two further characters keeps decoded text from being decoded again, so
    // "%2520" gives "%20".
    if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

struct LineResult {
  bool isPath = false;
  std::string path;
  SkipReason reason = SkipReason::NotAPath;
};

LineResult Skip(SkipReason reason) { return {false, {}, reason}; }

// "file:///p" and "file://localhost/p" name a local file; any other host does not.
LineResult FromFileUrl(std::string_view line) {
  std::string_view rest = line.substr(std::strlen("file://"));
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return Skip(SkipReason::Url);
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && !SameAscii(host, "localhost")) return Skip(SkipReason::Url);
  return {true, PercentDecoded(rest.substr(slash)), {}};
}

bool IsSingleSlashFileUrl(std::string_view line) {
  return line.size() > 5 && SameAscii(line.substr(0, 5), "file:") && line[5] == '/' &&
         (line.size() < 7 || line[6] != '/');
}

// Expects a line that is not empty, as front() is read unchecked. A "%" is decoded in file URLs
// only; in a plain path it is part of the name.
LineResult Interpret(std::string_view line, const std::string& folder) {
  if (line.find('\0') != std::string_view::npos) return Skip(SkipReason::NotAPath);
  LineResult result{true, {}, {}};
  const std::string_view scheme = SchemeOf(line);
  if (line.front() == '/') {
    result.path = line;
  } else if (line.starts_with("./")) {
    // The "./" form lets a name that would otherwise read as a comment or an address stand in a
    // list: "./#1.wav" is the file "#1.wav" in the list's folder.
    result.path = folder + std::string(line.substr(2));  // the rest as it stands
  } else if (!scheme.empty()) {
    if (!SameAscii(scheme, "file")) return Skip(SkipReason::Url);
    result = FromFileUrl(line);
  } else if (IsSingleSlashFileUrl(line)) {
    result.path = PercentDecoded(line.substr(5));  // "file:/p"
  } else {
    result.path = folder + std::string(line);
  }
  if (!result.isPath) return result;
  // "%00" decodes to a byte no path can hold.
  if (result.path.find('\0') != std::string::npos) return Skip(SkipReason::NotAPath);
  // PATH_MAX counts the closing NUL, so a path must stay below it. Checked again here because the
  // folder in front may have made a short line too long.
  if (result.path.size() >= PATH_MAX) return Skip(SkipReason::TooLong);
  return result;
}

const char* ReasonText(SkipReason reason) {
  switch (reason) {
    case SkipReason::Url:
      return "keine Datei auf diesem Rechner";
    case SkipReason::NotAPath:
      return "kein Dateipfad";
    case SkipReason::TooLong:
      return "zu lang für einen Pfad";
  }
  return "";
}

Exception ReadError(const std::string& listPath, const std::string& reason) {
  return Exception("Abspielliste " + listPath + " kann nicht gelesen werden: " + reason);
}

}  // namespace

bool detail::ReadsAsRelative(std::string_view line) {
  return !IsBlank(line) && line.front() != '#' && line.front() != '/' && !line.starts_with("./") &&
         SchemeOf(line).empty() && !IsSingleSlashFileUrl(line);
}

std::string M3uCharset(const std::string& listPath) {
  const std::size_t dot = listPath.rfind('.');
  // Only the last extension counts, in any case: "a.M3U8" is UTF-8, "a.m3u8.m3u" is not.
  if (dot != std::string::npos && SameAscii(std::string_view(listPath).substr(dot), ".m3u8"))
    return "UTF-8";
  return ::nl_langinfo(CODESET);
}

M3uList ParseM3u(std::string_view bytes, const std::string& listPath, const std::string& charset) {
  // The mark has to go before splitting, or it would stick to the first line and hide a leading
  // "#" or "/".
  const bool bom = bytes.starts_with(kBom);
  if (bom) bytes.remove_prefix(kBom.size());
  ToUtf8 convert(bom ? "UTF-8" : charset);
  const std::string folder = detail::ListFolder(listPath);
  M3uList list;
  std::size_t lineNumber = 0;
  while (!bytes.empty()) {
    // A line ends at "\n", "\r\n" or a lone "\r".
    const std::size_t end = bytes.find_first_of("\r\n");
    std::string_view line = bytes.substr(0, end);
    std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    // "\r\n" is taken as one end; otherwise an empty line would be counted between the two and
    // later numbers would be off.
    if (end != std::string_view::npos && bytes[end] == '\r' && next < bytes.size() &&
        bytes[next] == '\n')
      ++next;
    bytes.remove_prefix(next);
    ++lineNumber;
    if (IsBlank(line) || line.front() == '#') continue;
    // Tested before conversion, so an overlong line costs no conversion buffer of four times its
    // size.
    if (line.size() >= PATH_MAX) {
      list.Skipped.push_back({lineNumber, SkipReason::TooLong, ShownText(line, kShownBytes)});
      continue;
    }
    const std::string text = convert(line);
    LineResult result = Interpret(text, folder);
    if (result.isPath) {
      list.Paths.push_back(std::move(result.path));
    } else {
      list.Skipped.push_back({lineNumber, result.reason, ShownText(text, kShownBytes)});
    }
  }
  return list;
}

M3uList ReadM3u(const std::string& listPath) {
  // O_NONBLOCK keeps the open from hanging on a FIFO without a writer; fstat on the open
  // descriptor then refuses whatever is not a regular file.
  const int fd = ::open(listPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw ReadError(listPath, std::strerror(errno));
  struct stat st {};
  std::string bytes;
  std::string failure;
  if (::fstat(fd, &st) != 0) {
    failure = std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    failure = "keine gewöhnliche Datei";
  } else if (st.st_size > kMaxListBytes) {
    failure = "größer als 64 MB";
  } else {
    bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (failure.empty() && done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      // A read interrupted by a signal is simply tried again; done has not moved.
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failure = std::strerror(errno);
      if (n <= 0) break;  // shorter than it was: what is there is the list
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
  }
  ::close(fd);
  // Thrown only after the close, so a failed read leaves no descriptor open.
  if (!failure.empty()) throw ReadError(listPath, failure);
  return ParseM3u(bytes, listPath, M3uCharset(listPath));
}

std::string SkippedText(const std::vector<SkippedLine>& skipped) {
  if (skipped.empty()) return {};
  constexpr std::size_t kNamed = 10;
  std::string text = skipped.size() == 1 ? "1 Eintrag der Abspielliste wurde übersprungen:"
                                         : Grouped(static_cast<std::int64_t>(skipped.size())) +
                                               " Einträge der Abspielliste wurden übersprungen:";
  for (std::size_t i = 0; i < skipped.size() && i < kNamed; ++i) {
    const SkippedLine& s = skipped[i];
    text += "\nZeile " + Grouped(static_cast<std::int64_t>(s.Line)) + ": " + s.Text + " (" +
            ReasonText(s.Reason) + ')';
  }
  if (skipped.size() > kNamed)
    text += "\n… und " + Grouped(static_cast<std::int64_t>(skipped.size() - kNamed)) + " weitere";
  return text;
}

}  // namespace disc

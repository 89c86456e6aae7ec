#include "platform/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/Exception.h"
#include "platform/ProgramPath.h"
#include "platform/SettingsPath.h"

namespace platform {
namespace {

// Windows reads into a 1024-byte buffer, one byte of it for the terminator.
constexpr std::size_t kMaxValueLength = 1023;
// '\r' counts as a blank so that CRLF files written elsewhere read cleanly.
constexpr std::string_view kBlanks = " \t\r";

// ---- reading the file ----------------------------------------------------

enum class FileState { Read, Missing, Unreadable };

FileState ReadWholeFile(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? FileState::Missing : FileState::Unreadable;
  out.clear();
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return FileState::Unreadable;
    }
    if (n == 0) break;
    out.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return FileState::Read;
}

// Each line keeps its own terminator, so joining them gives the file back
// byte for byte, whatever it holds.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t nl = text.find('\n', begin);
    std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
    lines.emplace_back(text, begin, end - begin);
    begin = end;
  }
  return lines;
}

std::string_view Trim(std::string_view s) {
  std::size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  std::size_t last = s.find_last_not_of(kBlanks);
  return s.substr(first, last - first + 1);
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

std::string_view Content(const std::string& line) {
  std::string_view s = line;
  if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
  return s;
}

std::optional<std::string_view> SectionName(const std::string& line) {
  std::string_view s = Trim(Content(line));
  if (s.empty() || s.front() != '[') return std::nullopt;
  s.remove_prefix(1);
  return Trim(s.substr(0, s.find(']')));
}

struct Entry {
  std::string_view key;
  std::string_view value;
};

std::optional<Entry> ParseEntry(const std::string& line) {
  std::string_view s = Content(line);
  std::size_t eq = s.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Entry{Trim(s.substr(0, eq)), Trim(s.substr(eq + 1))};
}

// Lines [header, end) of the first section of that name.
struct SectionSpan {
  std::size_t header;
  std::size_t end;
};

std::optional<SectionSpan> FindSection(const std::vector<std::string>& lines,
                                       std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto name = SectionName(lines[i]);
    if (!name || !SameName(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end])) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> FindEntry(const std::vector<std::string>& lines, SectionSpan span,
                                     std::string_view key) {
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    auto entry = ParseEntry(lines[i]);
    if (entry && SameName(entry->key, key)) return i;
  }
  return std::nullopt;
}

bool IsQuoted(std::string_view v) {
  return v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Bytes of the sequence a lead byte begins (1 for anything else).
std::size_t SequenceLength(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 0xF0 ? 4 : u >= 0xE0 ? 3 : u >= 0xC0 ? 2 : 1;
}

// Never ends inside a UTF-8 sequence: a path cut in mid-character would name
// no folder at all. Only a character that really straddles the limit moves
// the cut, and at most 3 bytes back; bytes that form no character are cut
// at the limit like any others.
std::string CutToLimit(std::string_view v) {
  if (v.size() <= kMaxValueLength) return std::string(v);
  std::size_t cut = kMaxValueLength;
  std::size_t lead = cut;
  while (lead > 0 && cut - lead < 3 && IsContinuationByte(v[lead])) --lead;
  if (lead < cut && SequenceLength(v[lead]) > cut - lead) cut = lead;
  return std::string(v.substr(0, cut));
}

std::string DecodeValue(std::string_view raw) {
  if (IsQuoted(raw)) raw = raw.substr(1, raw.size() - 2);
  return CutToLimit(raw);
}

// ---- writing the file ----------------------------------------------------

// Folder names here may begin or end with blanks, which a read would trim;
// quoting those (and values that would lose their own quotes) keeps every
// value readable as written.
std::string EncodeValue(const std::string& value) {
  bool needsQuotes = IsQuoted(value) || Trim(value).size() != value.size();
  return needsQuotes ? '"' + value + '"' : value;
}

bool HasLineBreakOrNul(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Anything else would break the line structure or could not be read back.
bool CanStore(std::string_view section, std::string_view key, std::string_view value) {
  bool sectionOk = !section.empty() && Trim(section) == section && !HasLineBreakOrNul(section) &&
                   section.find(']') == std::string_view::npos;
  bool keyOk = !key.empty() && Trim(key) == key && !HasLineBreakOrNul(key) &&
               key.find('=') == std::string_view::npos && key.front() != '[';
  return sectionOk && keyOk && !HasLineBreakOrNul(value);
}

// New lines follow the line break of the nearest line above them.
std::string LineBreakNear(const std::vector<std::string>& lines, std::size_t index) {
  for (std::size_t i = index + 1; i-- > 0;) {
    std::string_view line = lines[i];
    if (line.ends_with("\r\n")) return "\r\n";
    if (line.ends_with("\n")) return "\n";
  }
  return "\n";
}

void EndWithLineBreak(std::string& line, const std::string& lineBreak) {
  if (line.empty() || line.back() != '\n') line += lineBreak;
}

void SetEntry(std::vector<std::string>& lines, const std::string& section, const std::string& key,
              const std::string& value) {
  const std::string entry = key + '=' + EncodeValue(value);
  auto span = FindSection(lines, section);
  if (!span) {
    std::string lineBreak = lines.empty() ? "\n" : LineBreakNear(lines, lines.size() - 1);
    if (!lines.empty()) EndWithLineBreak(lines.back(), lineBreak);
    lines.push_back('[' + section + ']' + lineBreak);
    lines.push_back(entry + lineBreak);
    return;
  }
  if (auto at = FindEntry(lines, *span, key)) {
    std::string& line = lines[*at];
    std::size_t contentLength = Content(line).size();
    if (contentLength > 0 && line[contentLength - 1] == '\r') --contentLength;
    line.replace(0, contentLength, entry);  // its own line break stays
    return;
  }
  // Behind the section's last non-blank line, so blank separators stay put.
  std::size_t after = span->header;
  for (std::size_t i = span->header + 1; i < span->end; ++i)
    if (!Trim(Content(lines[i])).empty()) after = i;
  std::string lineBreak = LineBreakNear(lines, after);
  EndWithLineBreak(lines[after], lineBreak);
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after) + 1, entry + lineBreak);
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& def, const std::string& fileName) {
  std::string text;
  if (ReadWholeFile(fileName, text) != FileState::Read) return def;
  auto lines = SplitLines(text);
  auto span = FindSection(lines, section);
  if (!span) return def;
  auto at = FindEntry(lines, *span, key);
  if (!at) return def;
  return DecodeValue(ParseEntry(lines[*at])->value);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName) {
  if (!CanStore(section, key, value)) return false;
  std::string text;
  // A file that exists but cannot be read must not be replaced by one entry.
  if (ReadWholeFile(fileName, text) == FileState::Unreadable) return false;
  auto lines = SplitLines(text);
  SetEntry(lines, section, key, value);
  std::string result;
  result.reserve(text.size() + key.size() + value.size() + section.size() + 8);
  for (const auto& line : lines) result += line;
  // Only the user's settings folder is made on demand: a missing folder
  // anywhere else still refuses the write, as a missing program folder does.
  const std::string userFolder = UserSettingsFolder();
  if (!userFolder.empty() && FolderOfPath(fileName) == userFolder) MakeFolders(userFolder);
  return ReplaceFile(fileName, result) == 0;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  return GetPrivateProfileString(section, key, def, fileName_);
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  if (!WritePrivateProfileString(section, key, value, fileName_))
    throw Exception("nach " + fileName_ + " kann nicht geschrieben werden");
}

}  // namespace platform

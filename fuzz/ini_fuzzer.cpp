// The input is a small header naming a section, a key, a second key and a
// value, followed by the content of a profile file. One read, one write and
// a second identical write then have to keep what the settings store relies
// on: the value reads back (cut to 1023 bytes), every other line of the file
// stays byte for byte and in order, nothing else is added, a refused write
// changes nothing, and no temporary file is left behind.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/IniFile.h"

namespace {

using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;

constexpr std::size_t kMaxValueLength = 1023;
const std::string kDefault = "\x01<default>";

// Layout of an input: 5 header bytes, then section, key, other key, value
// and the file, each as long as the header says (cut short by the input's end).
struct Case {
  bool fileMissing = false;
  std::string section, key, otherKey, value, file;
};

Case Decode(const std::uint8_t* data, std::size_t size) {
  Case c;
  if (size < 5) return c;
  const std::size_t lengths[4] = {data[0] % 32u, data[1] % 32u, data[2] % 32u,
                                  (data[3] | std::size_t{data[4]} << 8) % 2048u};
  c.fileMissing = (data[0] & 0x80) != 0;
  std::size_t at = 5;
  auto take = [&](std::size_t n) {
    n = std::min(n, size - at);
    std::string part(reinterpret_cast<const char*>(data) + at, n);
    at += n;
    return part;
  };
  c.section = take(lengths[0]);
  c.key = take(lengths[1]);
  c.otherKey = take(lengths[2]);
  c.value = take(lengths[3]);
  c.file = take(size - at);
  if (c.fileMissing) c.file.clear();
  return c;
}

// One folder per process, on a RAM disk where there is one: each write syncs.
// Never destroyed, so the exit handler that removes it can still name it.
const std::string& Folder() {
  static const std::string* folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string root = base && *base                               ? base
                       : std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                                   : "/tmp";
    std::string pattern = root + "/sonelka-ini-fuzz-XXXXXX";
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return new std::string(pattern);
  }();
  return *folder;
}

std::optional<std::string> Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

void Store(const std::string& path, const Case& c) {
  std::filesystem::remove(path);
  if (c.fileMissing) return;
  std::ofstream(path, std::ios::binary) << c.file;
}

std::size_t FolderEntryCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Folder())) ++count;
  return count;
}

bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool IsPlainName(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char ch) {
    return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
  });
}

// Printable ASCII: any such value must be accepted.
bool IsPlainValue(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char ch) { return ch >= 0x20 && ch < 0x7f; });
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t nl = text.find('\n', begin);
    std::size_t end = nl == std::string::npos ? text.size() : nl + 1;
    lines.push_back(text.substr(begin, end - begin));
    begin = end;
  }
  return lines;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// An unterminated last line may gain a line break when something follows it.
bool Kept(const std::string& before, const std::string& after, bool isLast) {
  if (before == after) return true;
  return isLast && !EndsWith(before, "\n") && (after == before + "\n" || after == before + "\r\n");
}

// The write is one contiguous edit: at most one line replaced by the entry,
// or the entry (after a new section header) inserted; all else kept in order.
void CheckOneEdit(const std::string& before, const std::string& after, const Case& c) {
  const auto old = Lines(before);
  const auto now = Lines(after);
  std::size_t prefix = 0;
  while (prefix < old.size() && prefix < now.size() &&
         Kept(old[prefix], now[prefix], prefix + 1 == old.size()))
    ++prefix;
  std::size_t suffix = 0;
  while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
         Kept(old[old.size() - 1 - suffix], now[now.size() - 1 - suffix], suffix == 0))
    ++suffix;
  const std::size_t dropped = old.size() - prefix - suffix;
  const std::size_t added = now.size() - prefix - suffix;
  // Nothing changes when the entry already held the value as it is written.
  FUZZ_CHECK(dropped <= 1 && added <= 2);
  if (dropped == 1) {
    // The entry replaced in place keeps its own line break.
    FUZZ_CHECK(added == 1);
    const std::string& was = old[prefix];
    const std::string& is = now[prefix];
    const std::string br = EndsWith(was, "\r\n") ? "\r\n" : EndsWith(was, "\n") ? "\n" : "";
    FUZZ_CHECK(EndsWith(is, br) && (br.empty() ? !EndsWith(is, "\n") : true));
  }
  for (std::size_t i = prefix; i < prefix + added; ++i) {
    const std::string& line = now[i];
    const bool isEntry = line.compare(0, c.key.size() + 1, c.key + "=") == 0;
    const bool isHeader = line == "[" + c.section + "]\n" || line == "[" + c.section + "]\r\n";
    FUZZ_CHECK(isEntry || (isHeader && added == 2 && i == prefix));
  }
}

void CheckReadBack(const std::string& got, const std::string& value) {
  if (value.size() <= kMaxValueLength) {
    FUZZ_CHECK(got == value);
    return;
  }
  // Cut to 1023 bytes, or up to 3 fewer so as not to split a character.
  FUZZ_CHECK(got.size() <= kMaxValueLength && got.size() + 3 >= kMaxValueLength);
  FUZZ_CHECK(value.compare(0, got.size(), got) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Case c = Decode(data, size);
  const std::string path = Folder() + "/QEL_PLAY.INI";
  Store(path, c);
  const auto original = Load(path);

  const std::string read = GetPrivateProfileString(c.section, c.key, kDefault, path);
  FUZZ_CHECK(read == kDefault || read.size() <= kMaxValueLength);
  const std::string otherBefore = GetPrivateProfileString(c.section, c.otherKey, kDefault, path);
  FUZZ_CHECK(Load(path) == original);

  const bool accepted = WritePrivateProfileString(c.section, c.key, c.value, path);
  const auto written = Load(path);
  FUZZ_CHECK(FolderEntryCount() == (written ? 1u : 0u));
  if (IsPlainName(c.section) && IsPlainName(c.key) && IsPlainValue(c.value)) FUZZ_CHECK(accepted);
  if (!accepted) {
    FUZZ_CHECK(written == original);
    return 0;
  }
  FUZZ_CHECK(written.has_value());
  CheckReadBack(GetPrivateProfileString(c.section, c.key, kDefault, path), c.value);
  CheckOneEdit(original.value_or(""), *written, c);
  if (!SameName(c.otherKey, c.key))
    FUZZ_CHECK(GetPrivateProfileString(c.section, c.otherKey, kDefault, path) == otherBefore);

  FUZZ_CHECK(WritePrivateProfileString(c.section, c.key, c.value, path));
  FUZZ_CHECK(Load(path) == written);
  FUZZ_CHECK(FolderEntryCount() == 1);
  return 0;
}

// The first byte picks the charset the list is read in and where it lies;
// the rest are the list's bytes. Reading must then keep what the window
// relies on: full paths without NUL that a path can hold, skipped lines
// numbered in order and fit for a message, and every path written again
// (unless it holds a line break, which is refused) reads back the same.
#include <linux/limits.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "disc/M3u.h"
#include "fuzz/FuzzCheck.h"
#include "platform/Exception.h"

namespace {

const char* const kCharsets[] = {"UTF-8", "ISO-8859-1", "ANSI_X3.4-1968", "WINDOWS-1252"};
const char* const kLists[] = {"/m/lists/x.m3u8", "/top.m3u", "relative/x.m3u"};

std::size_t LineCount(std::string_view bytes) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
      ++lines;
  }
  return lines + 1;
}

bool HasLineBreak(const std::string& path) {
  return path.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string charset = kCharsets[data[0] % 4];
  const std::string listPath = kLists[(data[0] / 4) % 3];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  const disc::M3uList list = disc::ParseM3u(bytes, listPath, charset);
  const std::size_t lines = LineCount(bytes);
  FUZZ_CHECK(list.Paths.size() + list.Skipped.size() <= lines);
  bool breaks = false;
  for (const std::string& path : list.Paths) {
    FUZZ_CHECK(!path.empty() && path.front() == '/');
    FUZZ_CHECK(path.find('\0') == std::string::npos);
    FUZZ_CHECK(path.size() < PATH_MAX);
    breaks = breaks || HasLineBreak(path);
  }
  std::size_t previous = 0;
  for (const disc::SkippedLine& skipped : list.Skipped) {
    FUZZ_CHECK(skipped.Line > previous && skipped.Line <= lines);
    previous = skipped.Line;
    FUZZ_CHECK(skipped.Text.size() <= 123);
    for (char c : skipped.Text) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
  }
  const std::string message = disc::SkippedText(list.Skipped);
  FUZZ_CHECK(message.empty() == list.Skipped.empty());

  std::string written;
  try {
    written = disc::M3uText(listPath, [&] {
      std::vector<disc::M3uEntry> entries;
      for (const std::string& path : list.Paths) entries.push_back({path, 1});
      return entries;
    }());
  } catch (const Exception&) {
    FUZZ_CHECK(breaks);  // a path decoded from "%0A" cannot be written
    return 0;
  }
  FUZZ_CHECK(!breaks);
  const disc::M3uList again = disc::ParseM3u(written, listPath, "UTF-8");
  FUZZ_CHECK(again.Paths == list.Paths);
  FUZZ_CHECK(again.Skipped.empty());
  return 0;
}

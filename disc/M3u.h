#pragma once
// Playlist files (M3U). Written as .m3u8: UTF-8, "#EXTM3U", then per entry
// "#EXTINF:<seconds>,<name>" and the path, relative to the list's folder for
// a file below it, else absolute. Read from .m3u8 (UTF-8) or .m3u (the
// locale's charset): comments and directives are passed over, relative paths
// resolved against the list's folder, file:// URLs decoded, other URLs and
// lines that name no path skipped and reported. Whether the files exist is
// not looked at here (disc/FileCheck.h). Any thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace disc {

struct M3uEntry {
  std::string Path;     // the title's full path
  double Seconds = -1;  // its length; below 0 (or not a number) when unknown
};

// The text of a .m3u8 list that will be stored at listPath. Raises Exception
// "Abspielliste <list> kann nicht geschrieben werden: …" naming an entry
// whose path a list cannot carry (empty, or with a line break or NUL).
std::string M3uText(const std::string& listPath, const std::vector<M3uEntry>& entries);
// Writes the list through a temporary file beside it and a rename; raises
// Exception "Abspielliste <list> kann nicht geschrieben werden: <reason>",
// and the file that was there stays as it was.
void WriteM3u(const std::string& listPath, const std::vector<M3uEntry>& entries);

enum class SkipReason {
  Url,       // an address that is no local file (http:// and the like)
  NotAPath,  // binary garbage: a NUL byte
  TooLong,   // longer than a path can be
};

struct SkippedLine {
  std::size_t Line = 0;  // 1-based
  SkipReason Reason = SkipReason::NotAPath;
  std::string Text;  // the line as shown in a message: cut, control characters replaced
};

struct M3uList {
  std::vector<std::string> Paths;  // full paths, in the list's order
  std::vector<SkippedLine> Skipped;
};

// "UTF-8" for a .m3u8 name (any case), else the locale's charset
// (nl_langinfo(CODESET), after the program has called setlocale).
std::string M3uCharset(const std::string& listPath);
// The entries of a list's bytes; never raises but for lack of memory. A
// UTF-8 byte order mark makes the text UTF-8 whatever charset says; a line
// that is not valid in charset is kept as its bytes.
M3uList ParseM3u(std::string_view bytes, const std::string& listPath, const std::string& charset);
// Reads and parses the file. Raises Exception "Abspielliste <list> kann
// nicht gelesen werden: <reason>".
M3uList ReadM3u(const std::string& listPath);

// One German message naming the skipped lines together, the first few of
// many; empty for none.
std::string SkippedText(const std::vector<SkippedLine>& skipped);

}  // namespace disc

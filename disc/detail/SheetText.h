#pragma once
// What the CUE and TOC readers share: the sheet's lines as UTF-8, the
// refusal naming a line, times, and where a file named in a sheet lies.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disc/SheetRead.h"

namespace disc::detail {

// Raised inside a reader, turned into the Exception naming sheet and line.
struct SheetLineError {
  std::size_t Line = 0;
  std::string Reason;
};

// "CUE-Datei" or "TOC-Datei".
std::string SheetWord(SheetKind kind);
// The Exception "CUE-Datei <sheet>, Zeile <n>: <reason>".
[[noreturn]] void RefuseSheet(SheetKind kind, const std::string& sheetPath,
                              const SheetLineError& error);

// The sheet's lines without their breaks (LF, CR LF or CR), each as UTF-8:
// one that is valid UTF-8 as it stands, any other read as Windows-1252
// (Latin-1 with the printable characters Windows puts in 0x80..0x9F),
// line by line, as rippers mix them (UTF-8 file names, Latin-1 texts). A
// byte order mark is passed over; UTF-16 with one is read as UTF-16.
// SheetLineError for a NUL byte or a line past kMaxSheetLine bytes.
std::vector<std::string> SheetLines(std::string_view bytes);
constexpr std::size_t kMaxSheetLine = 1000;
// The same conversion for one text.
std::string Utf8OfSheetText(std::string_view bytes);

// Sectors of "mm:ss:ff" (ss < 60, ff < 75); nullopt for any other text.
std::optional<std::int64_t> MsfSectors(std::string_view text);

// The absolute path of a file a sheet in folder (ending in "/") names:
// relative to the folder, or absolute; nullopt where it would lie outside
// the folder ("..", another folder) or names no file.
std::optional<std::string> PathInside(const std::string& folder, std::string_view name);

// The frames of a track of pieces.
std::int64_t PiecesFrames(const std::vector<SheetPiece>& pieces);

}  // namespace disc::detail

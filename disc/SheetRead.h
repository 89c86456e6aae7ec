#pragma once
// Sheets opened as a disc: CUE sheets (read with libcue) and cdrdao's TOC
// files (read by a reader of ours). Either gives the disc as its tracks,
// each a run of pieces of files or silence, with its pregap, its index
// points, codes, flags and CD-TEXT. Any thread.
//
//   CUE  FILE "a.wav"  TRACK 01 INDEX 01 00:00:00
//                      TRACK 02 INDEX 00 03:58:20   <- pregap audio in a.wav
//        FILE "b.wav"           INDEX 01 00:00:00
//        gives track 2 = [a.wav from 03:58:20 to its end][b.wav from 0 on],
//        Pregap the frames of a.wav's part.
//
// Positions and lengths are sample frames at 44,100 Hz (588 a sector);
// files are looked up relative to the sheet's folder and must lie inside
// it. A sheet is refused as a whole, with an Exception "CUE-Datei <sheet>,
// Zeile <n>: <reason>" (or "TOC-Datei …"): a line it does not understand,
// tracks out of order or past 99, indexes that go back or overlap, a file
// that is missing, outside the folder or shorter than the times given.
// What it holds that is not taken (data tracks, flags but pre-emphasis, a
// CD-TEXT file) is listed in Left, never dropped unsaid.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disc/Disc.h"

namespace disc {

// A run of a track's sound: Frames frames of a file from First on, or as
// many frames of silence where Path is empty.
struct SheetPiece {
  std::string Path;  // absolute, the file system's bytes; empty: silence
  std::int64_t First = 0;
  std::int64_t Frames = 0;
  bool operator==(const SheetPiece&) const = default;
};

struct SheetTrack {
  std::size_t Line = 0;  // of its TRACK statement
  std::vector<SheetPiece> Pieces;
  // Of Pieces' frames, those before INDEX 01: silence (PREGAP) or audio
  // (INDEX 00, START), in that order.
  std::int64_t Pregap = 0;
  // INDEX 02 and later: frames after INDEX 01, increasing.
  std::vector<std::int64_t> Indexes;
  bool PreEmphasis = false;
  std::string Isrc;  // as written; empty for none
  CdTextFields Text;
  bool operator==(const SheetTrack&) const = default;
};

// Something in the sheet that the disc it gives leaves out.
struct SheetLeft {
  std::size_t Line = 0;
  std::string What;  // German, e.g. "FLAGS DCP (Kopiererlaubnis)"
  bool operator==(const SheetLeft&) const = default;
};

enum class SheetKind { Cue, Toc };

struct SheetDisc {
  SheetKind Kind = SheetKind::Cue;  // which reader read it
  std::vector<SheetTrack> Tracks;   // 1 to 99
  std::string Catalog;              // 13 digits; empty for none
  std::size_t CatalogLine = 0;
  CdTextFields Text;
  std::vector<SheetLeft> Left;
  bool operator==(const SheetDisc&) const = default;
};

// What a sheet needs to know of a file it names: its frames at 44,100 Hz,
// or why it cannot be used ("nicht gefunden", …).
struct SheetFileFacts {
  std::optional<std::int64_t> Frames;
  std::string Reason;
};
using SheetFileLookup = std::function<SheetFileFacts(const std::string& path)>;

// By the name's ending, any case: ".cue" or ".toc"; nullopt for neither.
std::optional<SheetKind> SheetKindOf(const std::string& path);

// The disc of a sheet's bytes, the files named looked up through lookup
// (given absolute paths inside the sheet's folder). Never raises anything
// but the Exception above, but for lack of memory.
SheetDisc ParseCue(std::string_view bytes, const std::string& sheetPath,
                   const SheetFileLookup& lookup);
SheetDisc ParseToc(std::string_view bytes, const std::string& sheetPath,
                   const SheetFileLookup& lookup);

// Reads the sheet and the files it names (their lengths as decoded, their
// real place inside the sheet's folder, links followed). Raises Exception
// "CUE-Datei <sheet> kann nicht gelesen werden: <reason>" (or "TOC-Datei")
// when the sheet itself cannot be read, else as Parse does.
SheetDisc ReadSheet(const std::string& sheetPath);

// The disc's choices of a sheet: one title a track, a range of its file,
// the silence before it as its pause (0 where it has none: a sheet's
// tracks follow each other as it says), its pregap audio as its own first
// frames or the previous title's last, its index points, codes, flag and
// CD-TEXT. What the titles cannot carry (a POSTGAP, a code of the wrong
// form) is added to left; a track of pieces no title can be (a TOC track
// of several files) raises the Exception naming its line.
DiscChoices SheetChoices(const SheetDisc& sheet, const std::string& sheetPath,
                         std::vector<SheetLeft>& left);
// ReadSheet and SheetChoices; left gets what the disc leaves out.
DiscChoices ReadSheetChoices(const std::string& sheetPath, std::vector<SheetLeft>& left);

// The German message naming what a sheet leaves out, one line each, the
// first few of many; empty for nothing.
std::string SheetLeftText(const std::string& sheetPath, const std::vector<SheetLeft>& left);

}  // namespace disc

#pragma once
// The parts of the export that its files share and its tests look into.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "disc/Export.h"
#include "disc/Layout.h"

namespace disc::detail {

// ISO-8859-1 bytes of UTF-8 text: Latin-1 characters as they are, others by
// their nearest Latin-1 form ("„" gives '"', "ł" gives 'l', "€" gives "EUR")
// or '?'; control characters and bytes that form no character give '?'.
std::string Latin1Of(std::string_view utf8);
std::string Utf8Of(std::string_view latin1);
bool IsUtf8(std::string_view bytes);
// The same proposal with every text reduced to Latin-1 and back to UTF-8.
CdTextProposal Latin1Proposal(const CdTextProposal& text);
// Whether any performer is set: without, the sheets carry titles only.
bool HasPerformers(const CdTextProposal& text);
// Text packs of 12 bytes the CD-TEXT of one language takes, as a burner
// packs it: per kind (title, performer) the disc's and every track's Latin-1
// text, each ended by a NUL, one after the other.
int CdTextPacks(const CdTextProposal& text);
constexpr int kMaxCdTextPacks = 253;  // 256 less the 3 packs of size information

// A file's name without its leading track number: "03 Walzer" and
// "03 - Walzer" give "Walzer"; "1999" stays.
std::string WithoutTrackNumber(const std::string& stem);

// One title on the disc as the sheets name it: the file (relative to the
// export folder or absolute), its sample frames at 44,100 Hz, and where
// they lie in the file's CD-ready frames (First, and the file's FileFrames;
// 0: Frames, the title is the whole file). Its pregaps as the layout took
// them (DiscTitle), for the CUE sheet's INDEX 00.
struct SheetFile {
  std::string Name;
  std::int64_t Frames = 0;
  std::int64_t First = 0;
  std::int64_t FileFrames = 0;
  std::int64_t Pregap = 0;
  std::int64_t NextPregap = 0;
};

// What the sheets carry beside the layout: the disc's catalogue number and
// per track (one per title, or none) its ISRC and pre-emphasis flag.
struct SheetCodes {
  std::string Catalogue;  // 13 digits or empty
  struct Track {
    std::string Isrc;  // 12 characters or empty
    bool PreEmphasis = false;
  };
  std::vector<Track> Tracks;
};

// cdrdao's TOC file; text (Latin-1, UTF-8 coded) null for no CD-TEXT. Each
// track's silence, pregap audio (START), samples (FILE name start length,
// none crossing START) and index points (INDEX) as the layout has them.
std::string TocText(const DiscLayout& layout, const std::vector<SheetFile>& files,
                    const CdTextProposal* text, const SheetCodes& codes = {});
// Why a CUE sheet cannot hold this disc, in German (naming the title), or
// empty: a CUE burner plays each FILE whole, so the titles of a file must
// follow each other in it, from its first frame to its last; and a track's
// pregap is PREGAP (silence) or INDEX 00 (audio), not both (cdrdao refuses
// the pair).
std::string CueRefusal(const DiscLayout& layout, const std::vector<SheetFile>& files);
// A CUE sheet: a FILE where the file changes, each track's INDEX 00 (its
// pregap audio, in the file it lies in), INDEX 01 and on at the sector
// their samples begin in, counted from the start of that FILE as CDRWIN's
// format has it (cdrdao 1.2.4 reads INDEX 02 on from the track's start
// instead, and refuses INDEX 00 in the file before: it reads the TOC),
// PREGAP for its silence; text as in TocText,
// written in Latin-1 bytes (file names as they are). Only for files
// CueRefusal takes.
std::string CueText(const DiscLayout& layout, const std::vector<SheetFile>& files,
                    const CdTextProposal* text, const SheetCodes& codes = {});
// Whether both sheets carry a file's name as the file system has it: UTF-8
// (a burner that reads the names as text, K3b among them, finds no other
// file), without a quote (a CUE sheet cannot hold one) or a control character.
bool SheetsCarry(std::string_view name);
// The name with each byte the sheets cannot carry, and a backslash, as "_".
std::string SheetSafe(std::string_view name);
// Empty when the copies may go into folder's subfolder "cd": it is none yet,
// a folder, or a link that stays inside folder. Else the German reason
// they may not (a link out of folder, or to nothing).
std::string CopyFolderRefusal(const std::string& folder);

// Writes a CD-ready copy (44,100 Hz, 16 bits, stereo, plain PCM header) of
// source to target (named shownTarget in messages), exactly CdFramesOf(format) frames long,
// its samples times gain (linear) before the dither.
// progress gets the frames written so far and returns false to stop. A failed or stopped copy
// removes target.
struct CopyOutcome {
  bool Ok = false;
  bool Stopped = false;
  std::string Error;         // names the file that failed
  std::int64_t Clipped = 0;  // samples beyond full scale, held at it
};
CopyOutcome WriteCdCopy(const std::string& source, const SourceFormat& format,
                        const std::string& target, const std::string& shownTarget,
                        const std::function<bool(std::int64_t)>& progress, float gain = 1.0f);

}  // namespace disc::detail

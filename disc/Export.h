#pragma once
// The disc handed over to a burner: a cdrdao TOC file, a CUE sheet and the
// list itself, CD-ready copies of the titles that are not CD audio, and the
// CD-TEXT proposed from the titles' tags. Plain data in, plain data out; no
// Qt. Every function here may run on any thread (they touch only the files
// they are given); the window runs them off the main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "disc/Disc.h"
#include "disc/Layout.h"

namespace disc {

// UTF-8, as shown and edited; reduced to Latin-1 only when written.
struct CdTextEntry {
  std::string Title;
  std::string Performer;
};

struct CdTextProposal {
  CdTextEntry Disc;
  std::vector<CdTextEntry> Tracks;  // one per path, in order
};

// From the titles' tags (RIFF LIST/INFO and "id3 " chunks): the disc's title
// is the album where all titles name the same one, else listName, else the
// name of the first title's folder; its performer the artist where all
// agree. Per track the title tag, else the file name without its extension
// and a leading track number ("03 Walzer.wav" gives "Walzer"), and the
// artist tag. A file without readable tags gets the fallbacks; never raises
// but for lack of memory.
CdTextProposal ProposeCdText(const std::vector<std::string>& paths, const std::string& listName);

// What the export makes of a file: CD audio as it stands, or the format it
// converts from. libsndfile reads what the player's own reader refuses
// (24-bit, 32-bit float, extensible headers).
struct SourceFormat {
  std::uint32_t Rate = 0;
  std::uint16_t Bits = 0;  // 8, 16, 24, 32 or 64
  std::uint16_t Channels = 0;
  bool Float = false;
  std::int64_t Frames = 0;  // at Rate
  // 44,100 Hz, 16 bits, stereo, plain PCM header: the sheets name the file
  // itself and no copy is made.
  bool CdAudio = false;
  // A format other than WAV ("FLAC", "MP3", "Ogg Vorbis", "Opus", "AIFF",
  // ...), counted by decoding it whole; empty for WAV.
  std::string Codec;
  bool NoGapless = false;  // an MP3 without its encoder's gapless tag
};
// nullopt: not a sound file the export can read; a damaged compressed file
// is not either, and damage (when given) then says why in German.
std::optional<SourceFormat> ProbeSource(const std::string& path, std::string* damage = nullptr);
// The title's length on the disc: frames at 44,100 Hz (CdFramesOf).
std::int64_t CdFramesOf(const SourceFormat& format);
// How a title's tooltip marks an MP3 without its encoder's gapless tag.
inline constexpr const char* kNoGaplessText =
    "ohne Lückenlos-Angaben: kann am Anfang und Ende knacken";
// German, for the entry's tooltip, e.g.
// "48.000 Hz, 24 Bit: wird beim Export für die CD umgewandelt";
// empty for CD audio.
std::string ConversionText(const SourceFormat& format);

// CD-TEXT as it will be written: ISO-8859-1 only (other characters become
// their nearest Latin-1 form or "?"), within 253 packs of 12 bytes.
struct CdTextCheck {
  bool Fits = true;
  int Packs = 0;                     // text packs it needs (size information not counted)
  std::vector<std::string> Changed;  // German notes, one per text that changed for Latin-1
};
CdTextCheck CheckCdText(const CdTextProposal& text);

struct ExportRequest {
  std::vector<std::string> Paths;  // the list, in order (absolute paths)
  Pause pause = Pause::TwoSeconds;
  std::string Folder;  // existing target folder
  bool WithCdText = true;
  CdTextProposal CdText;  // as the user edited it; Tracks one per path
  // Optional: the 44,100 Hz frames the window counted for each path. When
  // given, a title whose length differs now is reported as changed.
  std::vector<std::int64_t> Frames;
  // Loudness matching: a title whose integrated loudness (measured as its
  // CD-ready copy sounds) lies more than 0.5 LU from the target is burnt
  // from a copy with the gain that brings it there, raised no further than
  // a true peak of -1 dBTP allows. Titles below the -70 LUFS gate stay as
  // they are. The Notes say what each title got.
  // The titles of one file are measured, and gained, as one: a recording
  // split into tracks keeps its own balance.
  bool MatchLoudness = false;
  std::optional<double> TargetLufs;  // nullopt: the median of the list's titles
  // Optional, one per path: what the user chose for each title's track
  // (disc/Disc.h): its range of the file, its pause (nullopt: `pause`),
  // pregaps, index points, ISRC and pre-emphasis. Its Source.Path, Text
  // and GainDb are not read (Paths, CdText, MatchLoudness say those).
  // Empty: every title whole, after `pause`.
  std::vector<DiscTitleChoice> Titles;
  std::string Catalogue;  // 13 digits (EAN-13) or empty
};

struct ExportReport {
  bool Ok = false;
  bool Cancelled = false;
  std::string Error;  // German, names the file; empty when Ok
  // German: texts changed for Latin-1, CD-TEXT left out and why, warnings
  // (a track under 4 s, a disc past 80 minutes, a sheet that cannot be exact),
  // loudness matching's target and what each title got.
  std::vector<std::string> Notes;
  // CuePath empty: no CUE sheet could hold the disc (a title that is part
  // of its file only); the Notes say why.
  std::string TocPath, CuePath, ListPath;
  std::vector<std::string> Copies;  // the CD-ready copies made, one per file, in list order
  // Per title in list order, the file the sheets name: the original or its
  // copy (full paths), as a burner program is handed them; titles of one
  // file name it each.
  std::vector<std::string> Files;
  std::int64_t Sectors = 0;  // the disc's length, the 150 lead-in sectors included
};

// Writes disc.toc, disc.cue, disc.m3u8 and the copies into Folder (copies
// in its subfolder "cd"). The sheets name files below Folder relative to it:
// run cdrdao in Folder (cdrdao takes names relative to its working folder). Everything is written
// under temporary names and renamed at the end, so a failure or a cancel leaves nothing behind and
// files of an earlier export as they were; the originals are never written.
// progress(fraction 0..1) is called from the calling thread; returning false
// cancels. Never raises but for lack of memory.
ExportReport ExportDisc(const ExportRequest& request,
                        const std::function<bool(double)>& progress = {});

}  // namespace disc

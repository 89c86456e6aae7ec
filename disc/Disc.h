#pragma once
// The disc as the user decides it, apart from any window: its titles in
// order, each a source (a whole file, or a range of its samples) with what
// the user chose for it, and the disc's own choices. What is measured of a
// title (format, length, levels) is not kept here: it is found again from
// the source. Plain data; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "disc/Layout.h"

namespace disc {

// CD-TEXT as the user writes it, UTF-8; reduced to Latin-1 only when burnt.
struct CdTextFields {
  std::string Title;
  std::string Performer;
  std::string Songwriter;
  std::string Composer;
  std::string Arranger;
  std::string Message;
  bool operator==(const CdTextFields&) const = default;
};

// Where a title's samples come from: Frames frames of the file from First
// on, counted at the file's own rate; Frames 0 to the file's end. Several
// titles may be ranges of one file (a recording split into tracks, a disc
// image): nothing is cut or copied.
struct TitleSource {
  std::string Path;  // absolute, as the file system's bytes
  std::int64_t First = 0;
  std::int64_t Frames = 0;
  bool operator==(const TitleSource&) const = default;
};

// A gain the user may give a title, either way.
constexpr double kMaxGainDb = 60;

// One track per title, always: the playlist numbers its titles as the
// disc's tracks. Positions within a title ("frames of the title") count
// sample frames from the first frame of its Source, at the file's own rate,
// as TitleSource does. What a track's pregap holds:
//
//   title n-1                          title n
//   |.... audio ....|NextPregapFrames|  |PregapFrames|.... audio ....|
//   | track n-1                      |  | track n:                   |
//                 PauseSectors (silence) INDEX 00 ... INDEX 01 ... INDEX 02..
//
// PauseSectors of silence come first (not in any file; CUE "PREGAP"), then
// the previous title's last NextPregapFrames (INDEX 00 in the previous file,
// as rippers write "noncompliant" sheets), then this title's first
// PregapFrames (INDEX 00 inside the audio, as a single-file image's sheet
// has it; on the first title a hidden first track), then INDEX 01.
struct DiscTitleChoice {
  TitleSource Source;
  CdTextFields Text;
  double GainDb = 0;
  // Silence before its track; nullopt: the disc's pause. The first track's
  // is the disc's 2 s lead-in, whatever this says.
  std::optional<std::int64_t> PauseSectors = {};
  std::int64_t PregapFrames = 0;      // frames at its start, before its INDEX 01
  std::int64_t NextPregapFrames = 0;  // frames at its end, in the next track's pregap
  // INDEX 02 on: frames of the title, ascending, each at least a sector
  // (rate / 75 frames) past INDEX 01 or the index before, and before the
  // frames that go to the next track.
  std::vector<std::int64_t> Indexes = {};
  std::string Isrc = {};  // 12 characters as burnt ("DEA122400001"); empty: none
  bool PreEmphasis = false;
  bool operator==(const DiscTitleChoice&) const = default;
};

struct DiscChoices {
  std::vector<DiscTitleChoice> Titles;
  CdTextFields Text;
  Pause DefaultPause = Pause::TwoSeconds;
  bool MatchLoudness = false;
  std::optional<double> TargetLufs;  // with MatchLoudness; nullopt: the titles' median
  std::string Catalogue = {};        // 13 digits (EAN-13), as burnt; empty: none
  bool operator==(const DiscChoices&) const = default;
};

// The loudness targets a user may choose, LUFS.
constexpr double kMinTargetLufs = -70;
constexpr double kMaxTargetLufs = 0;

}  // namespace disc

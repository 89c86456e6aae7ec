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
// on, counted at the file's own rate; Frames 0 to the file's end.
struct TitleSource {
  std::string Path;  // absolute, as the file system's bytes
  std::int64_t First = 0;
  std::int64_t Frames = 0;
  bool operator==(const TitleSource&) const = default;
};

// Up to 2:59:74 (minutes:seconds:sectors) of silence before a track.
constexpr std::int64_t kMaxPauseSectors = 3 * 60 * kSectorsPerSecond - 1;
// A gain the user may give a title, either way.
constexpr double kMaxGainDb = 60;

struct DiscTitleChoice {
  TitleSource Source;
  CdTextFields Text;
  double GainDb = 0;
  std::optional<std::int64_t> PauseSectors;  // before it; nullopt: the disc's pause
  bool operator==(const DiscTitleChoice&) const = default;
};

struct DiscChoices {
  std::vector<DiscTitleChoice> Titles;
  CdTextFields Text;
  Pause DefaultPause = Pause::TwoSeconds;
  bool MatchLoudness = false;
  std::optional<double> TargetLufs;  // with MatchLoudness; nullopt: the titles' median
  bool operator==(const DiscChoices&) const = default;
};

// The loudness targets a user may choose, LUFS.
constexpr double kMinTargetLufs = -70;
constexpr double kMaxTargetLufs = 0;

}  // namespace disc

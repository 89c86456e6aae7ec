#pragma once
// A list of titles laid out as an audio CD holds it (Red Book): where each
// track starts, what it takes, whether the list fits a 74- or an 80-minute
// disc, and what a burner would refuse. Plain data in, plain data out; any
// thread.
//
// Positions are sectors (75 a second, 2352 bytes, 588 stereo frames of
// 44,100 Hz). The 150 sectors before the first track belong to the disc and
// count against its capacity. Lengths of titles are sample frames at
// 44,100 Hz, so the exact offsets of every track can be written to a sheet.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace disc {

constexpr std::int64_t kCdRate = 44100;
constexpr std::int64_t kSectorsPerSecond = 75;
constexpr std::int64_t kSectorBytes = 2352;
constexpr std::int64_t kFramesPerSector = 588;
constexpr std::int64_t kLeadInSectors = 150;
constexpr std::int64_t kPauseSectors = 150;
// Up to 2:59:74 (minutes:seconds:sectors) of silence before a track.
constexpr std::int64_t kMaxPauseSectors = 3 * 60 * kSectorsPerSecond - 1;
constexpr std::int64_t kDisc74Sectors = 74 * 60 * kSectorsPerSecond;  // 333,000
constexpr std::int64_t kDisc80Sectors = 80 * 60 * kSectorsPerSecond;  // 360,000
constexpr std::size_t kMaxTracks = 99;
constexpr std::int64_t kMinTrackSectors = 4 * kSectorsPerSecond;
// Far beyond any WAV file (2^32 bytes); keeps every sum in range.
constexpr std::int64_t kMaxTitleFrames = std::int64_t{1} << 40;

// The length of frames at rate once converted to 44,100 Hz, rounded up.
// Raises EDivByZero for rate 0 and std::invalid_argument for frames < 0.
std::int64_t CdFramesOf(std::int64_t frames, std::uint32_t rate);

enum class TitleKind {
  CdAudio,     // 44,100 Hz, 16 bit, stereo PCM: burnt as it is
  NotCdAudio,  // plays, but has to be converted first
  ExportOnly,  // the player refuses it; only the export can convert it
  NotAWave,    // no valid WAV file; Reason says why
};

// A title as the window knows it. A title that is no WAV file keeps its
// place and its track number, with the length given (normally 0).
struct DiscTitle {
  TitleKind Kind = TitleKind::CdAudio;
  // Sample frames at 44,100 Hz: a CD-audio title's own count, any other's
  // CdFramesOf(its frames, its rate).
  std::int64_t Frames = 0;
  std::string Reason;  // NotAWave: why, in German; empty: the usual text
  // What the user chose for its track (disc/Disc.h draws it), in its
  // 44,100 Hz frames. Silence before it; nullopt: the disc's Pause.
  std::optional<std::int64_t> PauseSectors = {};
  std::int64_t PregapFrames = 0;           // at its start, before INDEX 01
  std::int64_t NextPregapFrames = 0;       // at its end, the next track's pregap
  std::vector<std::int64_t> Indexes = {};  // INDEX 02 on, from its first frame
};

// The silence between tracks, as the user chooses it.
enum class Pause {
  TwoSeconds,  // 150 sectors before every track after the first; burners' default
  None,        // gapless: the titles' samples follow each other unbroken
};

// Why a title cannot go on a disc as it stands.
enum class Problem {
  PastTrack99,  // a CD has at most 99 tracks
  TooShort,     // under 4 seconds (300 sectors)
  NotCdAudio,   // TitleKind::NotCdAudio
  ExportOnly,   // TitleKind::ExportOnly
  NotAWave,     // TitleKind::NotAWave
  PastDiscEnd,  // ends beyond 80 minutes
};

// A run of one title's samples inside a track.
struct Piece {
  std::size_t Title = 0;    // index into the list
  std::int64_t First = 0;   // first frame within the title
  std::int64_t Frames = 0;  // how many
  bool operator==(const Piece&) const = default;
};

// One track per title, in the list's order.
//
//   Pause::TwoSeconds     |pause|title 1 +pad|pause|title 2 +pad|
//   Pause::None           |title 1 | 1 title 2  | 2 title 3 +pad|
//                          ^ sector boundaries: the samples of title 1 past
//                            its last whole sector open track 2, and so on
//
// A track's pregap is its silence, then audio before INDEX 01 (Start):
//
//   |..track n-1 +pad|silence|pregap audio|Start (INDEX 01) .. INDEX 02 ..|
//                    |<------- Pregap --->|<--------- Sectors ----------->|
//                    |Silence|
struct Track {
  std::int64_t Pregap = 0;    // sectors before Start that are the track's (INDEX 00)
  std::int64_t Silence = 0;   // of Pregap, the silence at its beginning; the rest is audio
  std::int64_t Start = 0;     // absolute sector of INDEX 01
  std::int64_t Sectors = 0;   // from Start to the next track's pregap, or the disc's end
  std::int64_t Frames = 0;    // of samples from the end of its Silence on
  std::int64_t Padding = 0;   // frames of silence that fill its last sector
  std::vector<Piece> Pieces;  // its samples, in order, from the end of its Silence; Frames in
                              // all; none crosses Start
  std::vector<std::int64_t> Indexes;  // INDEX 02 on: absolute sectors, past Start, ascending
  std::vector<Problem> Problems;
  std::string Reason;  // NotAWave's reason as given
  bool operator==(const Track&) const = default;
};

struct DiscFit {
  bool Fits = true;
  std::int64_t SectorsLeft = 0;  // below 0 by what is too much
  bool operator==(const DiscFit&) const = default;
};

struct DiscLayout {
  std::vector<Track> Tracks;
  std::int64_t TotalSectors = 0;  // end of the last track, lead-in included; 0 for no title
  DiscFit Disc74;
  DiscFit Disc80;
  // One German line per kind of problem, naming the titles it concerns.
  std::vector<std::string> Findings;
  bool Burnable() const { return Findings.empty(); }
  bool operator==(const DiscLayout&) const = default;
};

// Raises std::invalid_argument for a title whose Frames lie outside
// [0, kMaxTitleFrames].
DiscLayout LayOut(const std::vector<DiscTitle>& titles, Pause pause);
// The same into a layout made before, reusing its storage: a long list laid
// out anew after every edit allocates nothing once it has been laid out.
// On std::invalid_argument the layout is as it was.
void LayOutInto(const std::vector<DiscTitle>& titles, Pause pause, DiscLayout& layout);
// The same for a list that differs from the one layout was made of (with
// the same pause) only from the title at first on: the tracks before it are
// kept as they are, so a change near the end of a long list costs little.
// A title's PauseSectors outside [0, kMaxPauseSectors] raise
// std::invalid_argument too; pregaps and index points are taken within
// the title (clamped) and an index point that falls on no sector of its
// own past INDEX 01 is left out.
void LayOutFrom(const std::vector<DiscTitle>& titles, Pause pause, DiscLayout& layout,
                std::size_t first);

// The German reason of one problem of a track, e.g.
// "Kürzer als 4 Sekunden: 00:03:74".
std::string ProblemText(const Track& track, Problem problem);
// All reasons of a track, one a line.
std::vector<std::string> TrackReasons(const Track& track);

}  // namespace disc

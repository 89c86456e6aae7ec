#pragma once
// A burnt disc read back and compared with the disc the export writes: the
// table of contents, catalogue number and ISRCs, the CD-TEXT and, sample by
// sample, every track. A drive or a disc image (BIN/CUE, cdrdao TOC with
// its data file, NRG) is read through libcdio and libcdio-paranoia alike.
// No Qt; any thread, one comparison per thread at a time.
//
// The drive's read offset is found, not assumed: a window of the first
// track's audio is searched on the disc within +-kOffsetSearch frames.
// Frame e of the expected disc is then compared with frame e + offset of
// the disc, except the first and last |offset| frames, which a drive may
// not reach.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disc/Export.h"
#include "disc/Layout.h"

namespace verify {

constexpr std::int64_t kOffsetSearch = 3000;

// The disc an export writes. Positions in Layout count from the lead-in's
// start (track 1 at 150); the disc's own count (LSN) begins at track 1.
struct ExpectedDisc {
  struct Title {
    std::string Path;
    disc::SourceFormat Format;
    std::int64_t First = 0;  // its range's first frame of the file's CD-ready frames
  };
  std::vector<Title> Titles;
  disc::DiscLayout Layout;
  std::string Catalogue;                       // as the export burns it; empty: none
  std::vector<std::string> Isrcs;              // per track, 12 characters; empty: none
  std::optional<disc::CdTextProposal> CdText;  // as burnt; nullopt: none
  // With loudness matching, the titles are the export's own CD-ready copies
  // (only the export decides the gains), in a private folder under $TMPDIR
  // that is removed when the last copy of this disc goes.
  std::shared_ptr<const std::string> CopyFolder;
};

// What the export of request would burn. Raises Exception (German) for a
// title it cannot read or an export that fails.
ExpectedDisc ExpectedDiscOf(const disc::ExportRequest& request);

enum class Verdict { Identical, Differs, Unreadable };

// Frames are stereo sample frames (588 a sector); positions count from the
// track's start (index 1), the pause before it negative.
struct TrackCheck {
  Verdict Result = Verdict::Identical;
  std::int64_t FirstDiffering = 0;  // with Differs
  std::int64_t Differing = 0;       // frames that differ or are missing
  std::int64_t NotCompared = 0;     // at the disc's ends, out of the drive's reach
  std::string Error;                // with Unreadable: the reader's words
};

struct VerifyReport {
  std::string Error;  // German: the disc could not be read at all; empty when it was
  bool Cancelled = false;
  std::optional<std::int64_t> Offset;        // frames; nullopt: not found
  bool OffsetAssumed = false;                // track 1 is silent: 0 taken
  std::vector<std::string> TocDifferences;   // German, one a line
  std::vector<std::string> TextDifferences;  // German, one a line
  std::vector<TrackCheck> Tracks;            // one per expected track
  // The disc holds what was expected.
  bool Passed() const;
};

// The CD drives libcdio finds, e.g. "/dev/sr0"; empty when there are none.
std::vector<std::string> Drives();

// progress(fraction 0..1) from the calling thread; false cancels. Never
// raises but for lack of memory.
VerifyReport VerifyDisc(const std::string& deviceOrImage, const ExpectedDisc& expected,
                        const std::function<bool(double)>& progress = {});

// The report as the command prints it and the dialog shows it: a line on
// the offset, the differences, a line per track, then one summary line.
std::string ReportText(const VerifyReport& report);
// The summary line alone, e.g. "Die CD stimmt: 12 Tracks Sample für Sample gleich".
std::string SummaryText(const VerifyReport& report);

}  // namespace verify

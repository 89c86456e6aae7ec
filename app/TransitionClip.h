#pragma once
// The stretch of the disc where one title turns into the next, as a WAV file
// of its own: the previous title's last seconds, the pause the layout puts
// between them, the next title's first seconds, sample-continuous, as CD
// audio. Free of Qt; any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "disc/Layout.h"

namespace sonelka {

constexpr std::int32_t kTransitionSeconds = 8;

// Writes to target the transition from the title at `from` into the one at
// `to` with pauseSeconds of silence between them, as 44,100 Hz 16-bit
// stereo: a title that is not CD audio is heard as the export's CD-ready
// copy of it would sound (the two titles may differ in format). A title
// shorter than kTransitionSeconds gives all of it. A title that ends inside
// a CD frame is padded with silence to the frame's end, as the disc holds
// it. Returns what went wrong in the window's language, or an empty string.
// Never raises.
std::string WriteTransition(const std::string& from, const std::string& to, int pauseSeconds,
                            const std::string& target) noexcept;

// A title of a laid-out disc as its samples are read: its file, and where
// its range begins in the file's CD-ready frames (disc::CdRangeOf).
struct DiscSource {
  std::string Path;
  std::int64_t CdFirst = 0;
};

// Writes to target, as 44,100 Hz 16-bit stereo, where track `track` of the
// layout begins: the kTransitionSeconds of the disc before its pregap, the
// pregap (a pause, or audio) and its first kTransitionSeconds, exactly as
// the disc holds them, the titles' samples read from `titles` (one per
// title of the layout, CD-ready as the export's copy). For a recording
// split into tracks this is the recording itself across the mark. Returns
// what went wrong in the window's language, or an empty string. Never
// raises.
std::string WriteDiscTransition(const disc::DiscLayout& layout,
                                const std::vector<DiscSource>& titles, std::size_t track,
                                const std::string& target) noexcept;

}  // namespace sonelka

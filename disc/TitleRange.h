#pragma once
// A title's range of its file as the disc counts it: in 44,100 Hz frames
// of the file's CD-ready form (the file itself for CD audio, else the
// export's conversion of the whole file). A position x of the file (at its
// own rate) lies at CdFramesOf(x, rate) of that form, so ranges that meet
// in the file meet on the disc: a split recording loses and gains nothing.
// Any thread.
#include <cstdint>
#include <optional>

#include "disc/Disc.h"
#include "disc/Layout.h"
#include "disc/TitleFacts.h"

namespace disc {

struct CdRange {
  std::int64_t First = 0;   // CD-ready frames of the file before the title
  std::int64_t Frames = 0;  // the title's
  bool operator==(const CdRange&) const = default;
};

// The title's own frames: its range, or the file from First to its end,
// cut at the file's end (fileFrames, at the file's rate).
std::int64_t TitleFramesOf(const TitleSource& source, std::int64_t fileFrames);
// Its range in CD-ready frames of a file of fileFrames frames at rate.
CdRange CdRangeOf(const TitleSource& source, std::uint32_t rate, std::int64_t fileFrames);
// Frame `at` of the title (at the file's rate) in CD-ready frames from the
// title's first.
std::int64_t CdFramesInto(const TitleSource& source, std::uint32_t rate, std::int64_t at);

// The title as the layout takes it: kind and reason from its facts, its
// range's CD frames, its pause, pregaps and index points in them.
DiscTitle DiscTitleOf(const TitleFacts& facts, const DiscTitleChoice& choice);
// The same into title (its Kind and Reason kept) for a file of fileFrames
// frames at rate: Frames, PauseSectors, the pregaps (within Frames, the
// next one within what the first leaves) and the index points.
void LayOutChoice(std::uint32_t rate, std::int64_t fileFrames, const DiscTitleChoice& choice,
                  DiscTitle& title);
// Its frames at its file's rate; nullopt while its facts are not known.
std::optional<std::int64_t> TitleLengthOf(const TitleFacts& facts, const TitleSource& source);

}  // namespace disc

#pragma once
// The expected disc's frames in order from its first sector (LSN 0):
// each track's pause, its titles' samples and the silence that fills its
// last sector, as the layout places them. One thread at a time.
#include <cstdint>
#include <string>

#include "disc/ExportedDisc.h"
#include "verify/Verify.h"

namespace verify::detail {

// A track's frames from LSN 0: its pregap from Begin (its silence, then
// its samples from Samples on), index 1 from Audio, up to End.
struct TrackSpan {
  std::int64_t Begin = 0, Samples = 0, Audio = 0, End = 0;
};
TrackSpan SpanOf(const disc::Track& track);
std::int64_t DiscFrames(const ExpectedDisc& expected);

class ExpectedStream {
 public:
  explicit ExpectedStream(const ExpectedDisc& expected) : expected_(expected) {}
  // The next count frames into out; past the disc's end silence. Empty, or
  // why a title cannot be read (German).
  std::string Read(std::int64_t count, std::int16_t* out);
  std::int64_t Position() const { return position_; }

 private:
  // The frames from position_ on that come from one place: silence, or a
  // run of one title's frames from TitleFrame on.
  struct Run {
    std::int64_t Frames = 0;
    const disc::Piece* Piece = nullptr;  // null: silence
    std::int64_t TitleFrame = 0;
  };
  Run NextRun();
  std::string SeekTitle(std::size_t index, std::int64_t frame);

  const ExpectedDisc& expected_;
  std::int64_t position_ = 0;
  std::size_t track_ = 0;
  disc::CdFrameStream title_;
  std::size_t titleOpen_ = SIZE_MAX;  // index of the title title_ reads
  std::int64_t titleAt_ = 0;          // its next frame
};

}  // namespace verify::detail

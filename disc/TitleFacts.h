#pragma once
// What is learnt of a title's file beside its path: its format and what it
// takes on a CD, as the program's own wave reader found it. Plain data; any
// thread.
#include <cstdint>
#include <string>

#include "disc/Layout.h"

namespace disc {

struct TitleFacts {
  enum class Reading { Pending, Known, Refused };
  Reading State = Reading::Pending;
  std::uint16_t FormatTag = 0;
  std::uint32_t SamplesPerSec = 0;
  std::uint16_t BitsPerSample = 0;
  std::uint16_t Channels = 0;
  // What the title takes on a CD: whole sectors (1/75 s, the "frames" of
  // MSF times), the last one padded as a burner pads it. Known titles only.
  std::int64_t CdFrames = 0;
  // Its length in sample frames at 44,100 Hz, as the disc's layout counts
  // it (converted, rounded up, for any other rate). Known titles only.
  std::int64_t Frames = 0;
  // Why the title was refused, in the window's language.
  std::string Reason;
  // Refused titles the export can convert all the same (24-bit, float,
  // extensible headers): their CdFrames and Frames are those of the
  // converted copy, and Conversion says so (disc::ConversionText).
  bool ExportOnly = false;
  std::string Conversion;
  // The file's own rate and sample frames, as a title's range counts them
  // (TitleSource). 0: not set by the reader; then SamplesPerSec and Frames
  // stand in (FileRateOf, FileFramesOf).
  std::uint32_t SourceRate = 0;
  std::int64_t SourceFrames = 0;
  bool operator==(const TitleFacts&) const = default;
};

// Known, and 44,100 Hz, 16-bit, stereo PCM.
bool IsCdAudio(const TitleFacts& facts);

// The title as the disc's layout takes it. A title still being read counts
// as CD audio of no length, so that it keeps its track number.
DiscTitle DiscTitleOf(const TitleFacts& facts);

// The file's own rate and frames (SourceRate, SourceFrames, or what stands
// in for them); 0 for a title still being read or refused outright.
std::uint32_t FileRateOf(const TitleFacts& facts);
std::int64_t FileFramesOf(const TitleFacts& facts);

}  // namespace disc

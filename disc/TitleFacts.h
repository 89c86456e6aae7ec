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
  bool operator==(const TitleFacts&) const = default;
};

// Known, and 44,100 Hz, 16-bit, stereo PCM.
bool IsCdAudio(const TitleFacts& facts);

// The title as the disc's layout takes it. A title still being read counts
// as CD audio of no length, so that it keeps its track number.
DiscTitle DiscTitleOf(const TitleFacts& facts);

}  // namespace disc

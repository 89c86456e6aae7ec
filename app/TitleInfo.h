#pragma once
// What the playlist knows of a title beside its path: its format and what it
// takes on a CD, learnt from the program's own wave reader. Free of Qt, so
// that the reading can run on any thread.
#include <cstdint>
#include <string>

#include "disc/Layout.h"

struct TWaveFile;

namespace sonelka {

struct TitleInfo {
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
};

bool IsCdAudio(const TitleInfo& info);

// The title as the disc's layout takes it. A title still being read counts
// as CD audio of no length, so that it keeps its track number.
disc::DiscTitle DiscTitleOf(const TitleInfo& info);

// The figures of a record that WaveOpen accepted. A record whose data
// reaches past the end of its stream is refused: it would not play through.
TitleInfo TitleInfoOf(const TWaveFile& wave);

// Reads the header of the file at path; never raises. Any thread: each call
// uses a wave record of its own. A file the reader refuses is asked of the
// export's reader too (ExportOnly).
TitleInfo ReadTitleInfo(const std::string& path) noexcept;

// The German reason for a file the reader refuses.
extern const char* const kNotAWaveText;

}  // namespace sonelka

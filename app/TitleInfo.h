#pragma once
// What the playlist knows of a title beside its path: its format and what it
// takes on a CD, learnt from the program's own wave reader. Free of Qt, so
// that the reading can run on any thread.
#include <cstdint>
#include <string>

#include "disc/TitleFacts.h"

struct TWaveFile;

namespace sonelka {

// The facts live in the disc's model; the reading is the window's.
using TitleInfo = disc::TitleFacts;
using disc::DiscTitleOf;
using disc::IsCdAudio;

// The figures of a record that WaveOpen accepted. A record whose data
// reaches past the end of its stream is refused: it would not play through.
TitleInfo TitleInfoOf(const TWaveFile& wave);

// Reads the header of the file at path; never raises. Any thread: each call
// uses a wave record of its own. A file the reader refuses is asked of the
// export's reader too (ExportOnly). A FLAC, Ogg, Opus, MP3 or AIFF file is
// decoded whole (once while it is unchanged): known, not CD audio, with
// Conversion saying what it is; refused, with why, when it is damaged.
TitleInfo ReadTitleInfo(const std::string& path) noexcept;

// The German reason for a file the reader refuses.
extern const char* const kNotAWaveText;

}  // namespace sonelka

#pragma once
// Where the player reads a title from: a WAV file (or any file not named
// as another sound file) is read as it is, by the player's own rules; a
// FLAC, Ogg, Opus, MP3 or AIFF file as its CD-ready conversion
// (disc/CdWavStream.h), which the same reader takes as a CD-audio WAV
// file. Any thread; one stream is read by one thread at a time.
#include <cstdint>
#include <memory>
#include <string>

#include "disc/Disc.h"
#include "levels/Levels.h"
#include "platform/Stream.h"

namespace sonelka {

// Raises EInOutError as TFileStream does for a file that cannot be opened,
// and Exception naming the title for one that cannot be converted (damaged,
// more than two channels). Its length is learnt by decoding the file whole:
// at once when the playlist has read the title already, else here.
std::unique_ptr<platform::TStream> OpenTitleStream(const std::string& path);
// Only the frames [first, first + frames) of the file (frames 0: to its
// end), at the file's own rate, as a piece of a split recording plays: a WAV
// file's own frames, another file's as its CD-ready conversion has them. A
// file the player's reader refuses is handed over whole, to be refused as
// ever.
std::unique_ptr<platform::TStream> OpenTitleStream(const std::string& path, std::int64_t first,
                                                   std::int64_t frames);

// The title's levels as the player hears it: a WAV file as
// levels::MeasureTitle measures it, a FLAC, MP3, ... file as its CD-ready
// conversion sounds. Never raises.
levels::TTitleLevels MeasureTitleAsHeard(const std::string& path,
                                         const levels::TMeasureOptions& options) noexcept;
// The same for a piece of the file, as OpenTitleStream(path, first, frames)
// plays it.
levels::TTitleLevels MeasureSourceAsHeard(const disc::TitleSource& source,
                                          const levels::TMeasureOptions& options) noexcept;

}  // namespace sonelka

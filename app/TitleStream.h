#pragma once
// Where the player reads a title from: a WAV file (or any file not named
// as another sound file) is read as it is, by the player's own rules; a
// FLAC, Ogg, Opus, MP3 or AIFF file as its CD-ready conversion
// (disc/CdWavStream.h), which the same reader takes as a CD-audio WAV
// file. Main thread only.
#include <memory>
#include <string>

#include "platform/Stream.h"

namespace sonelka {

// Raises EInOutError as TFileStream does for a file that cannot be opened,
// and Exception naming the title for one that cannot be converted (damaged,
// more than two channels). Its length is learnt by decoding the file whole:
// at once when the playlist has read the title already, else here.
std::unique_ptr<platform::TStream> OpenTitleStream(const std::string& path);

}  // namespace sonelka

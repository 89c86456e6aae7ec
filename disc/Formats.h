#pragma once
// The sound files taken as titles beside WAV files, by their names: FLAC,
// Ogg Vorbis, Opus, MP3 and AIFF (also AIFF-C). The player plays them as
// their CD-ready conversion sounds (CdWavStream.h); WAV files keep the
// player's own reader and its rules. Any thread.
#include <string>
#include <vector>

namespace disc {

// Lower case, without the dot: "flac", "mp3", ...
const std::vector<std::string>& OtherAudioExtensions();
// Whether the path's file name ends in one of them, whatever the case.
bool HasOtherAudioExtension(const std::string& path);

}  // namespace disc

#pragma once
// The length of a compressed title, learnt by decoding it whole: a header's
// claim may be an estimate (an MP3 without its gapless tag) or wrong (a cut
// or damaged file). Each file is decoded once while it stays unchanged; the
// window's reading of its titles then spares the export's probe the work.
// Any thread.
#include <sndfile.h>

#include <cstdint>
#include <string>

namespace disc::detail {

struct DecodedLength {
  std::int64_t Frames = 0;  // decoded, at the file's rate
  std::string Damage;       // German, e.g. "Beschädigte FLAC-Datei: nur 0:02 von 0:10 lesbar"
  bool NoGapless = false;   // an MP3 without its encoder's gapless tag
};

// The short name of the file's format for a title's tooltip ("FLAC",
// "MP3", "Ogg Vorbis", ...); empty for WAV files, which are counted by
// their header as the player counts them.
std::string CodecName(int sfFormat);

// file: opened on path, not read yet; it is read to its end.
DecodedLength DecodedLengthOf(const std::string& path, SNDFILE* file, const SF_INFO& info);

}  // namespace disc::detail

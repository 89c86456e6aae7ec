#pragma once
// The checks of what a user chooses for a disc, each refusing with the
// German message the window shows: codes as a disc carries them (ISRC,
// catalogue number), pauses, pregaps, index points and marks. Any thread.
//
// One convention for every check here and every DiscModel setter that
// checks: a refusal raises disc::Refused, a std::invalid_argument whose
// what() is the German message, before anything is changed.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "disc/Disc.h"

namespace disc {

struct Refused : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// The ISRC as burnt (12 characters, letters upper case) of one written as
// CC-XXX-YY-NNNNN (country, registrant, year, number), with or without the
// dashes, any case, blanks at the ends ignored; empty for empty.
// "de-a12-24-00001" gives "DEA122400001".
std::string IsrcOf(std::string_view text);
// "DE-A12-24-00001" of "DEA122400001"; other text as it is.
std::string IsrcText(std::string_view isrc);
// The catalogue number as burnt: 13 digits (EAN-13), the last the check
// digit; blanks and dashes between the digits are dropped, empty gives empty.
std::string CatalogueOf(std::string_view text);

// A sector of a source at rate, in its frames: rate / 75 rounded up (588 at
// 44,100 Hz; 588 for a rate not known yet, 0).
std::int64_t SectorFramesAt(std::uint32_t rate);
// Four seconds of a source at rate (176,400 frames at 44,100 Hz).
std::int64_t MinTrackFramesAt(std::uint32_t rate);
// "m:ss,mmm" of frames at rate (milliseconds cut), for the messages.
std::string FramesText(std::int64_t frames, std::uint32_t rate);

// nullopt, or 0 to kMaxPauseSectors.
void CheckPause(std::optional<std::int64_t> sectors);
// A title's choices as one: pause, gain, ISRC (as burnt), pregaps and
// index points (see DiscTitleChoice), the range of its file. rate: the
// file's own (0 not known yet); length: the title's frames (nullopt not
// known yet: only what can be checked without it).
void CheckTitleChoice(const DiscTitleChoice& title, std::uint32_t rate,
                      std::optional<std::int64_t> length);

}  // namespace disc

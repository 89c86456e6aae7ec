#pragma once
// Times the disc window reads as the user types them. Free of Qt; any
// thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sonelka {

// A length in sectors (75 a second) written "m:ss:ff" (minutes, seconds,
// sectors), "m:ss" or "s": "0:02:00", "2:30", "2". nullopt for anything
// else (seconds past 59 after minutes, sectors past 74, signs, spaces
// inside).
std::optional<std::int64_t> SectorsOfText(std::string_view text);

// A position in 44,100 Hz sample frames written "m:ss.sss" or "h:mm:ss.sss"
// (the decimals optional, as many as wanted; a decimal comma too), or
// "m:ss:ff" with sectors: rounded to the nearest frame. nullopt for
// anything else.
std::optional<std::int64_t> FramesOfText(std::string_view text);

// "m:ss.mmm" of a position in frames at 44,100 Hz (to the millisecond,
// rounded down), "h:mm:ss.mmm" from an hour on.
std::string PositionText(std::int64_t frames);

}  // namespace sonelka

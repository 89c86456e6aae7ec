#pragma once
// What the window says about levels, in its own language: a title's figures,
// why it is marked, and the playlist's loudness. Plain strings (UTF-8); any
// thread.
#include <string>

#include "levels/Disc.h"
#include "levels/Levels.h"

namespace levels {

// One decimal with a decimal comma, whatever the locale: "-14,2"; "+3,0"
// with plusSign for a value above 0; never "-0,0". "-∞" and "∞" for the
// infinities.
std::string DecimalText(double value, bool plusSign = false);

// "-14,2 LUFS, Spitze -0,3 dBTP, 3 Übersteuerungen": the clipping part only
// when there is clipping, "1 Übersteuerung" for one. "Stille" for digital
// silence, "Unter -70 LUFS, …" for a title below the gate, the reason for an
// unmeasurable title.
std::string LevelsText(const TTitleLevels& title);

// Why a title is marked, the reasons joined by "; ", e.g. "5,8 LU leiser als
// der Median der Liste (-14,3 LUFS); Übersteuert". Empty when it is not.
std::string MarkText(const TLevelMark& mark);

// "Lautheit gesamt: -14,6 LUFS, Spanne 6,2 LU", and a second line counting
// the titles that could not be measured.
std::string DiscLevelsText(const TDiscLevels& disc);

}  // namespace levels

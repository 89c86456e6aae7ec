#pragma once
// A span of a PCM WAV stream's frames read as a WAV file of its own: a plain
// header of the same format, then those frames' bytes, read from the whole
// file as they are asked for. So a piece of a split recording plays through
// the player's own reader and buffer as a file of just that piece would.
// One thread at a time.
#include <cstdint>
#include <memory>

#include "platform/Stream.h"

namespace sonelka {

// The frames [first, first + frames) of `wave` (frames 0: to its end), cut
// to what it holds. Null when `wave` is no plain PCM WAV file: the caller
// lets the player's reader refuse the whole file as it would any other.
std::unique_ptr<platform::TStream> SpanOfWave(std::unique_ptr<platform::TStream> wave,
                                              std::int64_t first, std::int64_t frames);

}  // namespace sonelka

#pragma once
// The stretch of the disc where one title turns into the next, as a WAV file
// of its own: the previous title's last seconds, the pause the layout puts
// between them, the next title's first seconds, sample-continuous, as CD
// audio. Free of Qt; any thread.
#include <cstdint>
#include <string>

namespace sonelka {

constexpr std::int32_t kTransitionSeconds = 8;

// Writes to target the transition from the title at `from` into the one at
// `to` with pauseSeconds of silence between them, as 44,100 Hz 16-bit
// stereo: a title that is not CD audio is heard as the export's CD-ready
// copy of it would sound (the two titles may differ in format). A title
// shorter than kTransitionSeconds gives all of it. A title that ends inside
// a CD frame is padded with silence to the frame's end, as the disc holds
// it. Returns what went wrong in the window's language, or an empty string.
// Never raises.
std::string WriteTransition(const std::string& from, const std::string& to, int pauseSeconds,
                            const std::string& target) noexcept;

}  // namespace sonelka

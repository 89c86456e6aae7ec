#pragma once
// Whether an MP3 file carries its encoder's gapless information: the
// Xing/"Info" header in its first frame with the LAME extension, which
// gives the encoder's delay and padding. Without it a decoder cannot know
// how many samples of silence the encoder put before and after the sound,
// so the title starts late and ends padded. Any thread; pure.
#include <cstddef>
#include <cstdint>

namespace disc::detail {

// How many bytes the ID3v2 tags at the start of a file take (each header,
// body and footer), as far as `size` bytes show; 0 for none.
std::uint64_t Id3v2Size(const std::uint8_t* data, std::size_t size);

struct Mp3Gapless {
  bool Found = false;  // a LAME extension with a delay or padding
  int Delay = 0;       // samples the encoder put before the sound
  int Padding = 0;     // samples after it
};

// From the bytes that follow the ID3v2 tags: the first MPEG audio frame is
// sought within them (a little junk before it is passed over) and its
// Xing/Info header read. Never reads outside [data, data + size).
Mp3Gapless ReadMp3Gapless(const std::uint8_t* data, std::size_t size);

}  // namespace disc::detail

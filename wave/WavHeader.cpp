/*
 * Builds the header front to back in one string, with each number passing through the
 * little-endian helper.
 */
#include "wave/WavHeader.h"

namespace wave {

// Low byte goes first; `bytes` must not exceed 4, since shifting by 32 is undefined.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string PcmWavHeader(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                         std::uint32_t dataBytes) {
  // Bytes per sample frame: 2 channels of 16 bits give 4.
  const std::uint32_t align = channels * bits / 8u;
  std::string out = "RIFF";
  // Counts what follows this field: 4 for "WAVE", 24 for the format chunk, 8 for the data chunk's
  // header.
  PutLittleEndian(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLittleEndian(out, 16, 4);
  PutLittleEndian(out, 1, 2);  // PCM
  PutLittleEndian(out, channels, 2);
  PutLittleEndian(out, rate, 4);
  PutLittleEndian(out, rate * align, 4);
  PutLittleEndian(out, align, 2);
  PutLittleEndian(out, bits, 2);
  out += "data";
  PutLittleEndian(out, dataBytes, 4);
  return out;
}

}  // namespace wave

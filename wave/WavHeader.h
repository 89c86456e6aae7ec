#pragma once
// The 44-byte header of a plain PCM WAV file, the one writer of it: the
// transition preview's clips, and the titles tests and benchmarks write
// themselves. The sample bytes follow it.
#include <cstdint>
#include <string>

namespace wave {

// Little-endian `value` in its low `bytes` bytes, appended to `out`.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes);

std::string PcmWavHeader(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                         std::uint32_t dataBytes);

}  // namespace wave

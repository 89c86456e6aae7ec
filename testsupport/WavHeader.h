#pragma once
// The 44-byte header of a plain PCM WAV file, for the titles that tests and
// benchmarks write themselves; the sample bytes follow it.
#include <cstdint>
#include <string>

namespace testsupport {

// Little-endian `value` in its low `bytes` bytes, appended to `out`.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes);

std::string PcmWavHeader(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                         std::uint32_t dataBytes);

}  // namespace testsupport

#pragma once
// The RIFF/WAVE reader: validates a stream, finds its format and sample data,
// and hands out sample bytes straight into the caller's memory.
// Main thread only; the record must not be shared between threads.
#include <cstdint>
#include <memory>

#include "platform/Stream.h"
#include "platform/WinTypes.h"

struct TWaveFile {
  std::unique_ptr<platform::TStream> Stream;  // owned; null when no file is open
  std::int32_t DataStart = 0;
  std::int32_t DataSize = 0;
  std::int32_t SampleCount = 0;
  std::uint8_t ErrorCode = 0;
  // Aligned so that every field of the packed record sits on its natural
  // boundary: code may bind references to them (std::min, test macros).
  alignas(4) WAVEFORMATEX Format{};
};

// Takes ownership of stream in every case. True for a PCM WAV file.
// Raises EDivByZero ("Division durch Null") for a PCM format whose sample
// count cannot be computed.
bool WaveOpen(std::unique_ptr<platform::TStream> stream, TWaveFile& wave);
bool WaveRewind(TWaveFile& wave);
std::int32_t WaveRead(TWaveFile& wave, std::int32_t count, void* destination);
bool WaveClose(TWaveFile& wave);

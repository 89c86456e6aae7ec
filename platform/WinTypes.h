#pragma once
// The handful of plain types and records the program shares with the sound
// device and the wave reader, with the widths the program relies on.
#include <cstdint>
#include <memory>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using HRESULT = std::int32_t;  // negative = failure
using HWND = void*;            // opaque window identity; the device never looks inside

namespace platform {
class Event;
}
// An event handle. Shared ownership keeps an event alive for as long as any
// wait list or device still holds it, so a wait never sees a closed handle.
using HANDLE = std::shared_ptr<platform::Event>;

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
  friend bool operator==(const GUID&, const GUID&) = default;
};

// Laid out byte for byte like the body of a "fmt " chunk (18 bytes).
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

constexpr WORD WAVE_FORMAT_PCM = 1;

inline constexpr bool SUCCEEDED(HRESULT r) { return r >= 0; }
inline constexpr bool FAILED(HRESULT r) { return r < 0; }

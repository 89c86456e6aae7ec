// The LAME extension of the Xing/"Info" header, as LAME and FFmpeg write
// it in the first frame of an MP3:
//
//   frame header (4) [CRC (2)] side info (17 or 32; 9 or 17 for MPEG-2)
//   "Xing"|"Info"  flags (4, big-endian)
//                  [frames (4)] [bytes (4)] [TOC (100)] [quality (4)]
//   LAME extension: encoder (9) ... at +21: delay (12 bits) padding (12 bits)
#include "disc/detail/Mp3Gapless.h"

#include <cstring>

namespace disc::detail {
namespace {

// Junk before the first frame that is passed over (some rippers leave a
// few bytes of a cut tag).
constexpr std::size_t kSearchBytes = 4096;
constexpr std::size_t kLameDelayAt = 21;

struct FrameHeader {
  bool Mpeg1 = false;
  bool Mono = false;
  bool Crc = false;
  std::size_t Bytes = 0;  // the whole frame
};

bool ParseHeader(const std::uint8_t* h, FrameHeader& out) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return false;
  const int version = (h[1] >> 3) & 3;  // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
  const int layer = (h[1] >> 1) & 3;    // 1 layer III
  const int bitrateIndex = h[2] >> 4;
  const int rateIndex = (h[2] >> 2) & 3;
  if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
    return false;
  static const int kMpeg1Kbps[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                   112, 128, 160, 192, 224, 256, 320};
  static const int kMpeg2Kbps[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static const int kRates[] = {44100, 48000, 32000};
  out.Mpeg1 = version == 3;
  const int kbps = out.Mpeg1 ? kMpeg1Kbps[bitrateIndex] : kMpeg2Kbps[bitrateIndex];
  const int rate = kRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  const int padding = (h[2] >> 1) & 1;
  out.Bytes = static_cast<std::size_t>((out.Mpeg1 ? 144 : 72) * kbps * 1000 / rate + padding);
  out.Mono = (h[3] >> 6) == 3;
  out.Crc = (h[1] & 1) == 0;
  return true;
}

std::uint32_t Big32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// The gapless fields of the frame at data (frame.Bytes of it present).
Mp3Gapless FromFrame(const std::uint8_t* frame, const FrameHeader& header) {
  std::size_t at =
      4 + (header.Crc ? 2 : 0) + (header.Mpeg1 ? (header.Mono ? 17 : 32) : (header.Mono ? 9 : 17));
  const std::size_t end = header.Bytes;
  if (at + 8 > end) return {};
  if (std::memcmp(frame + at, "Xing", 4) != 0 && std::memcmp(frame + at, "Info", 4) != 0) return {};
  const std::uint32_t flags = Big32(frame + at + 4);
  at += 8;
  if (flags & 1) at += 4;    // frames
  if (flags & 2) at += 4;    // bytes
  if (flags & 4) at += 100;  // seek table
  if (flags & 8) at += 4;    // quality
  if (at + kLameDelayAt + 3 > end) return {};
  const std::uint8_t* d = frame + at + kLameDelayAt;
  Mp3Gapless out;
  out.Delay = d[0] << 4 | d[1] >> 4;
  out.Padding = (d[1] & 0x0F) << 8 | d[2];
  out.Found = out.Delay != 0 || out.Padding != 0;
  return out;
}

}  // namespace

std::uint64_t Id3v2Size(const std::uint8_t* data, std::size_t size) {
  std::uint64_t total = 0;
  // Tags may follow each other; each is "ID3", version, flags, a 28-bit size.
  while (total + 10 <= size) {
    const std::uint8_t* t = data + total;
    if (std::memcmp(t, "ID3", 3) != 0 || t[3] == 0xFF || t[4] == 0xFF ||
        ((t[6] | t[7] | t[8] | t[9]) & 0x80) != 0)
      break;
    const std::uint64_t body =
        std::uint64_t{t[6]} << 21 | std::uint64_t{t[7]} << 14 | std::uint64_t{t[8]} << 7 | t[9];
    total += 10 + body + ((t[5] & 0x10) ? 10 : 0);
  }
  return total;
}

Mp3Gapless ReadMp3Gapless(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at < kSearchBytes && at + 4 <= size; ++at) {
    FrameHeader header;
    if (!ParseHeader(data + at, header)) continue;
    // A frame must run to its end within what was read, and a real first
    // frame is followed by another (or the end): a stray 0xFF byte is not.
    if (header.Bytes > size - at) continue;
    const std::size_t next = at + header.Bytes;
    FrameHeader following;
    if (next + 4 <= size && !ParseHeader(data + next, following)) continue;
    return FromFrame(data + at, header);
  }
  return {};
}

}  // namespace disc::detail

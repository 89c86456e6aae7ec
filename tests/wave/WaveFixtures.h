#pragma once
// Small RIFF files built in the test: chunks laid out byte for byte, sizes
// free to lie, so every case shows exactly the bytes it is about.
#include <cstdint>
#include <string>
#include <vector>

namespace wavetest {

using Bytes = std::vector<std::uint8_t>;

inline void Append(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}
inline void Append(Bytes& out, const Bytes& more) {
  out.insert(out.end(), more.begin(), more.end());
}
inline void AppendU16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void AppendU32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A chunk whose header declares `size`, whatever the body really holds.
inline Bytes ChunkDeclaring(const std::string& id, std::uint32_t size, const Bytes& body) {
  Bytes out;
  Append(out, id);
  AppendU32(out, size);
  Append(out, body);
  return out;
}
inline Bytes Chunk(const std::string& id, const Bytes& body) {
  return ChunkDeclaring(id, static_cast<std::uint32_t>(body.size()), body);
}

// A "fmt " body of bodySize bytes (16, 18 or more; cbSize only from 18 on).
inline Bytes FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                     std::uint16_t bits, std::size_t bodySize = 16, std::uint16_t cbSize = 0,
                     std::uint32_t avgBytes = 0) {
  const std::uint16_t blockAlign = static_cast<std::uint16_t>(channels * bits / 8);
  Bytes out;
  AppendU16(out, tag);
  AppendU16(out, channels);
  AppendU32(out, rate);
  AppendU32(out, avgBytes ? avgBytes : rate * blockAlign);
  AppendU16(out, blockAlign);
  AppendU16(out, bits);
  if (bodySize >= 18) AppendU16(out, cbSize);
  out.resize(bodySize, 0xEE);
  return out;
}
inline Bytes Fmt(std::uint16_t tag = 1, std::uint16_t channels = 2, std::uint32_t rate = 44100,
                 std::uint16_t bits = 16) {
  return Chunk("fmt ", FmtBody(tag, channels, rate, bits));
}

// Samples that differ from byte to byte, so a misplaced byte shows.
inline Bytes Pattern(std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  return out;
}

// "RIFF", the form size (the true one plus sizeError), the form type, chunks.
inline Bytes Riff(const std::vector<Bytes>& chunks, const std::string& form = "WAVE",
                  int sizeError = 0) {
  Bytes body;
  Append(body, form);
  for (const auto& c : chunks) Append(body, c);
  Bytes out;
  Append(out, "RIFF");
  AppendU32(out, static_cast<std::uint32_t>(static_cast<int>(body.size()) + sizeError));
  Append(out, body);
  return out;
}

}  // namespace wavetest

#pragma once
// Titles whose samples say which title and frame they are, as WAV files,
// and the mixed output read back as pieces of those titles.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "wave/WavHeader.h"

namespace player {

constexpr std::size_t kRate = 44100;
using Samples = std::vector<std::int16_t>;  // interleaved left/right

// 16-bit stereo samples that name their title and frame, and are never 0:
// left = id * 4096 + (frame mod 4096) + 1, right = -(frame div 4096) - 1.
// So the mixed output can be read back as pieces of titles, and silence
// between titles marks where one ends and the next begins. Ids 1 to 6.
inline Samples TitleSamples(int id, std::size_t frames) {
  Samples out;
  out.reserve(frames * 2);
  for (std::size_t f = 0; f < frames; ++f) {
    out.push_back(static_cast<std::int16_t>(id * 4096 + static_cast<int>(f % 4096) + 1));
    out.push_back(static_cast<std::int16_t>(-static_cast<int>(f / 4096) - 1));
  }
  return out;
}

// A stretch of one title in the output: its id (-1 for a frame that is no
// title's), its first frame and how many frames followed in order.
struct Piece {
  int id;
  std::size_t first;
  std::size_t frames;
  std::size_t silenceBefore;  // silent frames since the previous piece
  bool operator==(const Piece& o) const {
    return id == o.id && first == o.first && frames == o.frames;
  }
};
inline void PrintTo(const Piece& p, std::ostream* out) {
  *out << "{title " << p.id << ", frames " << p.first << "+" << p.frames << "}";
}

// Reads the mixed output back as pieces of titles.
inline std::vector<Piece> Pieces(const Samples& mixed) {
  std::vector<Piece> pieces;
  std::size_t silence = 0;
  for (std::size_t i = 0; i + 1 < mixed.size(); i += 2) {
    const int left = mixed[i];
    const int right = mixed[i + 1];
    if (left == 0 && right == 0) {
      ++silence;
      continue;
    }
    int id = -1;
    std::size_t frame = 0;
    if (left > 0 && right < 0) {
      id = (left - 1) / 4096;
      frame = static_cast<std::size_t>(-right - 1) * 4096 + (left - 1) % 4096;
    }
    Piece* last = pieces.empty() ? nullptr : &pieces.back();
    if (silence == 0 && last && last->id == id && (id < 0 || last->first + last->frames == frame)) {
      ++last->frames;
    } else {
      pieces.push_back({id, frame, 1, silence});
    }
    silence = 0;
  }
  return pieces;
}

inline void PutLE(std::string& out, std::uint32_t value, int bytes) {
  wave::PutLittleEndian(out, value, bytes);
}

// A PCM WAV file of the given format around raw sample bytes.
inline std::string WavBytes(std::uint16_t channels, std::uint16_t bits, const std::string& data) {
  return wave::PcmWavHeader(channels, kRate, bits, static_cast<std::uint32_t>(data.size())) + data;
}

inline std::string WavOf(const Samples& samples) {
  std::string data;
  for (std::int16_t s : samples) PutLE(data, static_cast<std::uint16_t>(s), 2);
  return WavBytes(2, 16, data);
}

}  // namespace player

#pragma once
// WAV titles written by the test: plain 44-byte headers over samples built
// from signals, in a temporary folder of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "levels/Levels.h"
#include "testsupport/TempFolder.h"
#include "wave/WavHeader.h"

namespace levelstest {

// A title measured at lufs, with its peaks and clipped runs.
inline levels::TTitleLevels MeasuredTitle(double lufs, double truePeak = -1.0,
                                          std::int64_t clipped = 0) {
  levels::TTitleLevels title;
  title.State = levels::TLevelsState::Measured;
  title.IntegratedLufs = lufs;
  title.SamplePeakDbfs = std::min(truePeak, 0.0);
  title.TruePeakDbtp = truePeak;
  title.ClippedRuns = clipped;
  return title;
}

struct TFormat {
  std::uint16_t Channels = 2;
  std::uint32_t Rate = 44100;
  std::uint16_t Bits = 16;
};

// Samples of -1..1 (interleaved); clamped and rounded to the format.
using Signal = std::function<double(std::int64_t frame, int channel)>;

inline void Put16(std::string& out, std::uint32_t v) { wave::PutLittleEndian(out, v, 2); }
inline void Put32(std::string& out, std::uint32_t v) { wave::PutLittleEndian(out, v, 4); }

inline std::string WavHeader(const TFormat& f, std::uint32_t dataBytes) {
  return wave::PcmWavHeader(f.Channels, f.Rate, f.Bits, dataBytes);
}

// Raw sample values as the file holds them (16 bit signed, 8 bit 0..255).
inline std::string WavBytes(const TFormat& f, const std::vector<int>& samples) {
  std::string data;
  for (int s : samples) {
    if (f.Bits == 8)
      data.push_back(static_cast<char>(s));
    else
      Put16(data, static_cast<std::uint16_t>(static_cast<std::int16_t>(s)));
  }
  return WavHeader(f, static_cast<std::uint32_t>(data.size())) + data;
}

inline std::vector<int> Samples(const TFormat& f, double seconds, const Signal& signal) {
  const auto frames = static_cast<std::int64_t>(seconds * f.Rate);
  std::vector<int> out;
  out.reserve(static_cast<std::size_t>(frames) * f.Channels);
  for (std::int64_t i = 0; i < frames; ++i) {
    for (int c = 0; c < f.Channels; ++c) {
      const double v = std::clamp(signal(i, c), -1.0, 1.0);
      if (f.Bits == 8)
        out.push_back(std::clamp(static_cast<int>(std::lround(v * 128)) + 128, 0, 255));
      else
        out.push_back(std::clamp(static_cast<int>(std::lround(v * 32768)), -32768, 32767));
    }
  }
  return out;
}

inline Signal Sine(double hz, double dbfs, std::uint32_t rate, double phase = 0) {
  const double amplitude = std::pow(10.0, dbfs / 20);
  return [=](std::int64_t i, int) {
    return amplitude * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate + phase);
  };
}

// A temporary folder of the test's own, removed with the fixture.
class LevelsTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string WriteTitle(const std::string& name, const TFormat& f, double seconds,
                         const Signal& signal) {
    return Write(name, WavBytes(f, Samples(f, seconds, signal)));
  }

  testsupport::TempFolder folder_{"sonelka-levels"};
  const std::string dir_ = folder_.Path();
};

}  // namespace levelstest

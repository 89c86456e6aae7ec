#include "app/TransitionClip.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <memory>
#include <vector>

#include "wave/DXWaveUtils.h"

namespace sonelka {

namespace {

constexpr std::int64_t kCdFrameSamples = 588;  // frames of sound in a CD frame
constexpr std::int32_t kChunkBytes = 1 << 16;

struct Failure {
  std::string Text;
};

bool IsCdAudio(const WAVEFORMATEX& format) {
  return format.nChannels == 2 && format.nSamplesPerSec == 44100 && format.wBitsPerSample == 16;
}

bool SameFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
  return a.nChannels == b.nChannels && a.nSamplesPerSec == b.nSamplesPerSec &&
         a.wBitsPerSample == b.wBitsPerSample && a.nBlockAlign == b.nBlockAlign;
}

void Open(const std::string& path, TWaveFile& wave) {
  const std::string failure = "Übergang anhören: " + path + " ist keine lesbare WAV-Datei";
  try {
    if (WaveOpen(std::make_unique<platform::TFileStream>(path), wave) &&
        wave.Format.nBlockAlign > 0 && wave.Format.nSamplesPerSec > 0) {
      return;
    }
  } catch (const std::exception&) {
  }
  throw Failure{failure};
}

void PutLE(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string Header(const WAVEFORMATEX& format, std::uint32_t dataBytes) {
  std::string out = "RIFF";
  PutLE(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  PutLE(out, 16, 4);
  PutLE(out, WAVE_FORMAT_PCM, 2);
  PutLE(out, format.nChannels, 2);
  PutLE(out, format.nSamplesPerSec, 4);
  PutLE(out, format.nSamplesPerSec * format.nBlockAlign, 4);
  PutLE(out, format.nBlockAlign, 2);
  PutLE(out, format.wBitsPerSample, 2);
  out += "data";
  PutLE(out, dataBytes, 4);
  return out;
}

// Copies `bytes` of the title's data from `offset` on.
void Copy(TWaveFile& wave, std::int64_t offset, std::int64_t bytes, std::ofstream& out) {
  wave.Stream->Seek(wave.DataStart + offset, platform::SeekOrigin::Beginning);
  std::vector<char> chunk(kChunkBytes);
  while (bytes > 0) {
    const auto want = static_cast<std::int32_t>(std::min<std::int64_t>(bytes, kChunkBytes));
    const std::int32_t got = WaveRead(wave, want, chunk.data());
    if (got != want) throw Failure{"Übergang anhören: Ein Titel kann nicht gelesen werden"};
    out.write(chunk.data(), got);
    bytes -= got;
  }
}

void Fill(char byte, std::int64_t bytes, std::ofstream& out) {
  const std::vector<char> chunk(kChunkBytes, byte);
  for (; bytes > 0; bytes -= kChunkBytes) {
    out.write(chunk.data(), std::min<std::int64_t>(bytes, kChunkBytes));
  }
}

}  // namespace

std::string WriteTransition(const std::string& from, const std::string& to, int pauseSeconds,
                            const std::string& target) noexcept {
  try {
    TWaveFile a;
    TWaveFile b;
    Open(from, a);
    Open(to, b);
    if (!SameFormat(a.Format, b.Format)) {
      return "Übergang anhören: Die beiden Titel haben verschiedene Formate";
    }
    const WAVEFORMATEX& format = a.Format;
    const std::int64_t align = format.nBlockAlign;
    const std::int64_t span = std::int64_t{kTransitionSeconds} * format.nSamplesPerSec;
    const std::int64_t framesA = a.DataSize / align;
    const std::int64_t framesB = b.DataSize / align;
    const std::int64_t tailA = std::min(framesA, span);
    const std::int64_t padA =
        IsCdAudio(format) ? (kCdFrameSamples - framesA % kCdFrameSamples) % kCdFrameSamples : 0;
    const std::int64_t pause = std::int64_t{pauseSeconds} * format.nSamplesPerSec;
    const std::int64_t headB = std::min(framesB, span);
    // 8-bit PCM is unsigned: its silence is the middle value.
    const char silence = format.wBitsPerSample == 8 ? char(0x80) : char(0);

    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    const auto dataBytes = static_cast<std::uint32_t>((tailA + padA + pause + headB) * align);
    const std::string header = Header(format, dataBytes);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    Copy(a, (framesA - tailA) * align, tailA * align, out);
    Fill(silence, (padA + pause) * align, out);
    Copy(b, 0, headB * align, out);
    out.close();
    if (!out) return "Übergang anhören: " + target + " kann nicht geschrieben werden";
    return {};
  } catch (const Failure& failure) {
    return failure.Text;
  } catch (...) {
    return "Übergang anhören: Der Übergang kann nicht zusammengestellt werden";
  }
}

}  // namespace sonelka

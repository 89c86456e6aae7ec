/*
 * Assembles the clip in one forward pass. WriteTransition probes both titles, settles the four
 * lengths, writes the header from their sum, then has Copy, Silence and Copy append the samples in
 * the order they are heard. The helpers throw Failure with a finished text, which WriteTransition
 * returns.
 */
#include "app/TransitionClip.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>

#include "disc/CdSamples.h"
#include "disc/Export.h"
#include "disc/Layout.h"
#include "wave/WavHeader.h"

namespace sonelka {

namespace {

constexpr std::int64_t kChunkFrames = 1 << 14;

struct Failure {
  std::string Text;
};

disc::SourceFormat Probe(const std::string& path) {
  const std::optional<disc::SourceFormat> format = disc::ProbeSource(path);
  if (!format) throw Failure{"Übergang anhören: " + path + " ist keine lesbare WAV-Datei"};
  if (format->Channels > 2)
    throw Failure{"Übergang anhören: " + path + ": " + disc::ConversionText(*format)};
  return *format;
}

void Put(const std::vector<std::int16_t>& samples, std::ofstream& out) {
  std::string bytes;
  bytes.reserve(samples.size() * 2);
  for (const std::int16_t s : samples)
    wave::PutLittleEndian(bytes, static_cast<std::uint16_t>(s), 2);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes `frames` of the title as the CD holds it from `first` on.
void Copy(const std::string& path, const disc::SourceFormat& format, std::int64_t first,
          std::int64_t frames, std::ofstream& out) {
  std::vector<std::int16_t> samples;
  if (!disc::ReadCdFrames(path, format, first, frames, samples).empty())
    throw Failure{"Übergang anhören: Ein Titel kann nicht gelesen werden"};
  Put(samples, out);
}

void Silence(std::int64_t frames, std::ofstream& out) {
  // A frame is 4 bytes, two 16-bit samples. The last chunk is cut to what remains: 20,000 frames
  // go out as 16,384 and 3,616.
  const std::vector<char> chunk(static_cast<std::size_t>(kChunkFrames) * 4, 0);
  for (; frames > 0; frames -= kChunkFrames)
    out.write(chunk.data(), std::min(frames, kChunkFrames) * 4);
}

}  // namespace

std::string WriteTransition(const std::string& from, const std::string& to, int pauseSeconds,
                            const std::string& target) noexcept {
  try {
    // Both probes come before the target is opened, so a refused title leaves an existing file
    // there untouched.
    const disc::SourceFormat a = Probe(from);
    const disc::SourceFormat b = Probe(to);
    const std::int64_t span = std::int64_t{kTransitionSeconds} * disc::kCdRate;
    const std::int64_t framesA = disc::CdFramesOf(a);
    const std::int64_t tailA = std::min(framesA, span);
    // The outer remainder turns a full sector into 0 when the title ends on a sector's edge. With
    // 588 frames to a sector, 1,000 frames leave 412 over and need 176 more.
    const std::int64_t padA =
        (disc::kFramesPerSector - framesA % disc::kFramesPerSector) % disc::kFramesPerSector;
    const std::int64_t pause = std::int64_t{pauseSeconds} * disc::kCdRate;
    const std::int64_t headB = std::min(disc::CdFramesOf(b), span);

    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    // Must match exactly what the three calls below write. Two long titles with a 2-second pause
    // and no padding make 18 seconds: 793,800 frames, 3,175,200 bytes.
    const auto dataBytes = static_cast<std::uint32_t>((tailA + padA + pause + headB) * 4);
    const std::string header =
        wave::PcmWavHeader(2, static_cast<std::uint32_t>(disc::kCdRate), 16, dataBytes);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    Copy(from, a, framesA - tailA, tailA, out);
    Silence(padA + pause, out);
    Copy(to, b, 0, headB, out);
    out.close();
    // One check is enough: a stream keeps its error state, so a failed open, write or final flush
    // shows here.
    if (!out) return "Übergang anhören: " + target + " kann nicht geschrieben werden";
    return {};
  } catch (const Failure& failure) {
    return failure.Text;
  } catch (...) {
    return "Übergang anhören: Der Übergang kann nicht zusammengestellt werden";
  }
}

}  // namespace sonelka

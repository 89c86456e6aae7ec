/*
 * Writes a short CD-audio WAV file that lets the change from one title to the next be heard,
 * either cut from a finished disc layout or put together from two files and a pause. Both entry
 * points work out the clip's length first, since WriteClip puts it in the header before any
 * sample, and then pass a function that must write exactly that many frames. Helpers throw
 * Failure, which Told turns into the returned text.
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

// Silence is written in pieces of this many frames, 64 KiB at 4 bytes a frame.
constexpr std::int64_t kChunkFrames = 1 << 14;

// Carries a message ready for the user up to Told; anything else thrown gets Told's general text.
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

// Builds the bytes itself, so the file is little-endian whatever the machine's own order.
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

// Writes nothing for 0 or fewer frames; 40,000 go out as 16,384, 16,384 and 7,232.
void Silence(std::int64_t frames, std::ofstream& out) {
  const std::vector<char> chunk(static_cast<std::size_t>(kChunkFrames) * 4, 0);
  for (; frames > 0; frames -= kChunkFrames)
    out.write(chunk.data(), std::min(frames, kChunkFrames) * 4);
}

// One run of the disc's samples: a title's frames from `from` on (CD-ready
// frames of its file), at disc frames [first, first + frames).
struct Run {
  std::int64_t First;
  std::int64_t Frames;
  std::size_t Title;
  std::int64_t From;
};

// Lays each track's pieces end to end, starting after the silent part of its pregap. Silence gets
// no run of its own: it is the gap between runs, which WriteDiscTransition fills.
std::vector<Run> RunsOf(const disc::DiscLayout& layout, const std::vector<DiscSource>& titles) {
  std::vector<Run> runs;
  for (const disc::Track& track : layout.Tracks) {
    std::int64_t at = (track.Start - track.Pregap + track.Silence) * disc::kFramesPerSector;
    for (const disc::Piece& piece : track.Pieces) {
      if (piece.Title >= titles.size()) throw Failure{"Übergang anhören: Die CD ist nicht gelesen"};
      runs.push_back({at, piece.Frames, piece.Title, titles[piece.Title].CdFirst + piece.First});
      at += piece.Frames;
    }
  }
  return runs;
}

// Writes a CD-audio WAV file of `frames` frames to target, its samples put
// by `fill`; what went wrong in the window's language, or an empty string.
template <typename Fill>
std::string WriteClip(const std::string& target, std::int64_t frames, const Fill& fill) {
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  const std::string header = wave::PcmWavHeader(2, static_cast<std::uint32_t>(disc::kCdRate), 16,
                                                static_cast<std::uint32_t>(frames * 4));
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  fill(out);
  // Closing flushes what is still buffered, and the stream keeps any earlier error, so the one
  // check after it covers the opening and every write.
  out.close();
  if (!out) return "Übergang anhören: " + target + " kann nicht geschrieben werden";
  return {};
}

// Makes a clip with every failure told as text, nothing raised past it.
template <typename Make>
std::string Told(const Make& make) noexcept {
  try {
    return make();
  } catch (const Failure& failure) {
    return failure.Text;
  } catch (...) {
    return "Übergang anhören: Der Übergang kann nicht zusammengestellt werden";
  }
}

}  // namespace

std::string WriteDiscTransition(const disc::DiscLayout& layout,
                                const std::vector<DiscSource>& titles, std::size_t track,
                                const std::string& target) noexcept {
  return Told([&] {
    if (track >= layout.Tracks.size())
      return std::string("Übergang anhören: Diesen Track gibt es nicht");
    const disc::Track& into = layout.Tracks[track];
    const std::int64_t span = std::int64_t{kTransitionSeconds} * disc::kCdRate;
    // The clip runs from one span before the pregap to one span after the track's start. With
    // Start 1000, Pregap 150 and a span of 441,000 frames, that is 850 * 588 - 441,000 = 58,800 to
    // 588,000 + 441,000 = 1,029,000.
    const std::int64_t pregap = (into.Start - into.Pregap) * disc::kFramesPerSector;
    const std::int64_t first = std::max<std::int64_t>(pregap - span, 0);
    const std::int64_t end = into.Start * disc::kFramesPerSector + span;
    // Done before WriteClip empties the target, so a layout that names an unknown title leaves an
    // existing file alone.
    const std::vector<Run> runs = RunsOf(layout, titles);
    return WriteClip(target, end - first, [&](std::ofstream& out) {
      // The disc frame up to which the clip is written. Filling each gap before a run, and the
      // rest up to end after the last, makes the total match the header. This relies on runs in
      // rising disc order.
      std::int64_t at = first;
      std::vector<std::optional<disc::SourceFormat>> formats(titles.size());
      for (const Run& run : runs) {
        const std::int64_t from = std::max(run.First, at);
        const std::int64_t to = std::min(run.First + run.Frames, end);
        if (to <= from) continue;
        Silence(from - at, out);
        // A title is probed at its first audible run and the format kept for its later ones;
        // titles outside the window are not opened.
        std::optional<disc::SourceFormat>& format = formats[run.Title];
        if (!format) format = Probe(titles[run.Title].Path);
        Copy(titles[run.Title].Path, *format, run.From + (from - run.First), to - from, out);
        at = to;
      }
      Silence(end - at, out);
    });
  });
}

std::string WriteTransition(const std::string& from, const std::string& to, int pauseSeconds,
                            const std::string& target) noexcept {
  return Told([&] {
    // Both files are probed before the target is touched.
    const disc::SourceFormat a = Probe(from);
    const disc::SourceFormat b = Probe(to);
    const std::int64_t span = std::int64_t{kTransitionSeconds} * disc::kCdRate;
    const std::int64_t framesA = disc::CdFramesOf(a);
    const std::int64_t tailA = std::min(framesA, span);
    // Fills the first title's last sector, as a track ends on a sector boundary: 1,000,000 frames
    // leave 400 over and need 188. The outer remainder turns a full 588 into 0.
    const std::int64_t padA =
        (disc::kFramesPerSector - framesA % disc::kFramesPerSector) % disc::kFramesPerSector;
    const std::int64_t pause = std::int64_t{pauseSeconds} * disc::kCdRate;
    // A title shorter than the span is heard whole.
    const std::int64_t headB = std::min(disc::CdFramesOf(b), span);
    return WriteClip(target, tailA + padA + pause + headB, [&](std::ofstream& out) {
      Copy(from, a, framesA - tailA, tailA, out);
      Silence(padA + pause, out);
      Copy(to, b, 0, headB, out);
    });
  });
}

}  // namespace sonelka

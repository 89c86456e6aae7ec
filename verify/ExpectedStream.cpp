/*
 * Produces the expected disc as one continuous run of stereo frames. Read asks NextRun for the
 * stretch at position_ that has a single origin, then writes zeros or has SeekTitle place the
 * title's reader before taking samples from it. position_ and track_ only move forward, so going
 * back needs a new stream.
 */
#include "verify/detail/ExpectedStream.h"

#include <algorithm>
#include <vector>

namespace verify::detail {

// With 588 frames a sector, a track 1000 sectors after the lead-in with Pregap 150 and Silence 100
// has Audio 588000, Begin 499800 and Samples 558600.
TrackSpan SpanOf(const disc::Track& track) {
  const std::int64_t audio = (track.Start - disc::kLeadInSectors) * disc::kFramesPerSector;
  const std::int64_t begin = audio - track.Pregap * disc::kFramesPerSector;
  return {begin, begin + track.Silence * disc::kFramesPerSector, audio,
          audio + track.Sectors * disc::kFramesPerSector};
}

std::int64_t DiscFrames(const ExpectedDisc& expected) {
  const auto& tracks = expected.Layout.Tracks;
  return tracks.empty() ? 0 : SpanOf(tracks.back()).End;
}

ExpectedStream::Run ExpectedStream::NextRun() {
  const auto& tracks = expected_.Layout.Tracks;
  while (track_ < tracks.size() && SpanOf(tracks[track_]).End <= position_) ++track_;
  // Longer than any count, so Read's min takes whatever is still wanted.
  if (track_ == tracks.size()) return {INT64_MAX};  // past the disc's end
  const disc::Track& track = tracks[track_];
  const TrackSpan span = SpanOf(track);
  if (position_ < span.Samples) return {span.Samples - position_};  // the silence
  std::int64_t at = span.Samples;
  // With pieces of 1000 and 500 frames, 1200 frames past span.Samples falls in the second: 300
  // frames remain, from its First + 200.
  for (const disc::Piece& piece : track.Pieces) {
    if (position_ < at + piece.Frames)
      return {at + piece.Frames - position_, &piece, piece.First + position_ - at};
    at += piece.Frames;
  }
  return {span.End - position_};  // the padding
}

// Tracks take their titles' frames in order: a title is opened anew only
// where it begins (or when a caller starts in its middle).
std::string ExpectedStream::SeekTitle(std::size_t index, std::int64_t frame) {
  const ExpectedDisc::Title& title = expected_.Titles.at(index);
  frame += title.First;  // from the file's first frame
  // The pieces of a recording split into tracks follow on in one read.
  const bool sameFile =
      titleOpen_ < expected_.Titles.size() && expected_.Titles[titleOpen_].Path == title.Path;
  if (sameFile && titleAt_ == frame) {
    titleOpen_ = index;
    return {};
  }
  if (std::string error = title_.Open(title.Path, title.Format); !error.empty()) return error;
  titleOpen_ = index;
  titleAt_ = 0;
  constexpr std::int64_t kStep = 1 << 15;
  // Gets to the frame by reading and discarding: frame 100000 takes three reads of 32768 and one
  // of 1696.
  std::vector<std::int16_t> skipped(static_cast<std::size_t>(std::min(frame, kStep)) * 2);
  while (titleAt_ < frame) {
    const std::int64_t n = std::min(frame - titleAt_, kStep);
    if (std::string error = title_.Read(n, skipped.data()); !error.empty()) return error;
    titleAt_ += n;
  }
  return {};
}

std::string ExpectedStream::Read(std::int64_t count, std::int16_t* out) {
  while (count > 0) {
    const Run run = NextRun();
    const std::int64_t n = std::min(count, run.Frames);
    if (run.Piece == nullptr) {
      std::fill(out, out + n * 2, std::int16_t{0});
    } else {
      if (std::string error = SeekTitle(run.Piece->Title, run.TitleFrame); !error.empty())
        return error;
      if (std::string error = title_.Read(n, out); !error.empty()) return error;
      // Must keep step with title_, or SeekTitle would take a wrong position for the right one.
      titleAt_ += n;
    }
    out += n * 2;
    count -= n;
    position_ += n;
  }
  return {};
}

}  // namespace verify::detail

#include "disc/Layout.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "disc/Texts.h"
#include "platform/Exception.h"

namespace disc {
namespace {

const char* const kNotAWaveText = "Keine gültige WAV-Datei";
constexpr std::size_t kTitlesNamed = 10;

std::int64_t SectorsUp(std::int64_t frames) {
  return (frames + kFramesPerSector - 1) / kFramesPerSector;
}

void CheckTitles(const std::vector<DiscTitle>& titles, std::size_t from) {
  for (std::size_t i = from; i < titles.size(); ++i) {
    if (titles[i].Frames < 0 || titles[i].Frames > kMaxTitleFrames)
      throw std::invalid_argument("disc::LayOut: title length out of range");
  }
}

void Reset(Track& track) {
  track.Pregap = track.Start = track.Sectors = track.Frames = track.Padding = 0;
  track.Pieces.clear();
  track.Problems.clear();
  track.Reason.clear();
}

// Each title on sectors of its own after a pause; its last sector padded.
// A track depends on the titles up to its own only.
void LayOutWithPauses(const std::vector<DiscTitle>& titles, std::vector<Track>& tracks,
                      std::size_t from) {
  std::int64_t next =
      from == 0 ? kLeadInSectors : tracks[from - 1].Start + tracks[from - 1].Sectors;
  for (std::size_t i = from; i < titles.size(); ++i) {
    Track& track = tracks[i];
    track.Pregap = i == 0 ? 0 : kPauseSectors;
    track.Start = next + track.Pregap;
    track.Frames = titles[i].Frames;
    track.Sectors = SectorsUp(track.Frames);
    track.Padding = track.Sectors * kFramesPerSector - track.Frames;
    if (track.Frames > 0) track.Pieces.push_back({i, 0, track.Frames});
    next = track.Start + track.Sectors;
  }
}

// The titles' samples as one stream; every track begins at the sector
// boundary at or before its title's first sample, so the samples of the
// title before that lie past it open this track. Only the end is padded.
// A track depends on the titles up to the next one's, and on whether it is
// the last.
void LayOutGapless(const std::vector<DiscTitle>& titles, std::vector<Track>& tracks,
                   std::size_t from) {
  const std::size_t count = titles.size();
  std::vector<std::int64_t> offset(count + 1, 0);  // of each title in the stream
  for (std::size_t i = 0; i < count; ++i) offset[i + 1] = offset[i] + titles[i].Frames;
  const auto boundaryBefore = [](std::int64_t frame) {
    return frame / kFramesPerSector * kFramesPerSector;
  };
  if (from >= count) return;
  // The title holding the first track's first sample; only moves forward.
  const std::int64_t first = from == 0 ? 0 : boundaryBefore(offset[from]);
  std::size_t title = static_cast<std::size_t>(
      std::upper_bound(offset.begin(), offset.end(), first) - offset.begin() - 1);
  for (std::size_t i = from; i < count; ++i) {
    Track& track = tracks[i];
    const std::int64_t begin = i == 0 ? 0 : boundaryBefore(offset[i]);
    const std::int64_t end = i + 1 == count ? offset[count] : boundaryBefore(offset[i + 1]);
    track.Start = kLeadInSectors + begin / kFramesPerSector;
    track.Frames = end - begin;
    track.Sectors = SectorsUp(track.Frames);
    track.Padding = track.Sectors * kFramesPerSector - track.Frames;
    for (std::int64_t at = begin; at < end;) {
      while (offset[title + 1] <= at) ++title;
      const std::int64_t upTo = std::min(end, offset[title + 1]);
      track.Pieces.push_back({title, at - offset[title], upTo - at});
      at = upTo;
    }
  }
}

void FindProblems(const std::vector<DiscTitle>& titles, std::vector<Track>& tracks,
                  std::size_t from) {
  for (std::size_t i = from; i < titles.size(); ++i) {
    Track& track = tracks[i];
    if (i >= kMaxTracks) track.Problems.push_back(Problem::PastTrack99);
    switch (titles[i].Kind) {
      case TitleKind::CdAudio:
        break;
      case TitleKind::NotCdAudio:
        track.Problems.push_back(Problem::NotCdAudio);
        break;
      case TitleKind::ExportOnly:
        track.Problems.push_back(Problem::ExportOnly);
        break;
      case TitleKind::NotAWave:
        track.Problems.push_back(Problem::NotAWave);
        track.Reason = titles[i].Reason.empty() ? kNotAWaveText : titles[i].Reason;
        break;
    }
    // The length of a title that is no WAV file is not known.
    if (titles[i].Kind != TitleKind::NotAWave && track.Sectors < kMinTrackSectors)
      track.Problems.push_back(Problem::TooShort);
    if (track.Start + track.Sectors > kDisc80Sectors)
      track.Problems.push_back(Problem::PastDiscEnd);
  }
}

DiscFit FitOn(std::int64_t capacity, std::int64_t used) {
  return {used <= capacity, capacity - used};
}

// The titles of each problem: "Titel 3, 7 und 9", naming the first few of
// many. One pass over the tracks for all problems: a list may be long.
class TitlesByProblem {
 public:
  explicit TitlesByProblem(const std::vector<Track>& tracks) {
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      for (Problem problem : tracks[i].Problems) {
        Titles& titles = of_[static_cast<std::size_t>(problem)];
        if (++titles.Count <= kTitlesNamed) titles.Named.push_back(std::to_string(i + 1));
      }
    }
  }
  std::string Text(Problem problem) const {
    const Titles& titles = of_[static_cast<std::size_t>(problem)];
    return titles.Count == 0 ? std::string() : "Titel " + JoinCut(titles.Named, titles.Count);
  }

 private:
  struct Titles {
    std::vector<std::string> Named;
    std::size_t Count = 0;
  };
  std::array<Titles, static_cast<std::size_t>(Problem::PastDiscEnd) + 1> of_;  // by Problem
};

void AddFindings(DiscLayout& layout) {
  const auto& tracks = layout.Tracks;
  auto& out = layout.Findings;
  if (tracks.size() > kMaxTracks) {
    const std::string first = "Titel " + std::to_string(kMaxTracks + 1);
    out.push_back("Mehr als 99 Titel: " +
                  (tracks.size() == kMaxTracks + 1
                       ? first + " passt"
                       : first + " bis " + std::to_string(tracks.size()) + " passen") +
                  " nicht mehr auf die CD");
  }
  struct Kind {
    Problem problem;
    const char* text;
  };
  static const Kind kinds[] = {
      {Problem::NotAWave, "Keine gültige WAV-Datei: "},
      {Problem::ExportOnly, "Kein CD-Audio-Format, nur beim Export umwandelbar: "},
      {Problem::NotCdAudio, "Kein CD-Audio-Format, vor dem Brennen umzuwandeln: "},
      {Problem::TooShort, "Kürzer als 4 Sekunden: "},
  };
  const TitlesByProblem titles(tracks);
  for (const Kind& kind : kinds) {
    std::string numbers = titles.Text(kind.problem);
    if (!numbers.empty()) out.push_back(kind.text + numbers);
  }
  if (!layout.Disc80.Fits) {
    // As the window's total says it: time too much rounded up.
    const std::int64_t over = -layout.Disc80.SectorsLeft;
    out.push_back("Zu lang für 80 Minuten: " +
                  MinutesText((over + kSectorsPerSecond - 1) / kSectorsPerSecond) + " (" +
                  Grouped(over) + (over == 1 ? " Frame)" : " Frames)"));
  }
}

}  // namespace

std::int64_t CdFramesOf(std::int64_t frames, std::uint32_t rate) {
  if (frames < 0) throw std::invalid_argument("disc::CdFramesOf: frames < 0");
  if (rate == 0) throw EDivByZero();
  const std::int64_t divisor = rate;
  // Whole seconds and the rest apart, so no product leaves the range.
  const std::int64_t whole = frames / divisor * kCdRate;
  const std::int64_t rest = (frames % divisor * kCdRate + divisor - 1) / divisor;
  return whole + rest;
}

DiscLayout LayOut(const std::vector<DiscTitle>& titles, Pause pause) {
  DiscLayout layout;
  LayOutInto(titles, pause, layout);
  return layout;
}

void LayOutInto(const std::vector<DiscTitle>& titles, Pause pause, DiscLayout& layout) {
  LayOutFrom(titles, pause, layout, 0);
}

void LayOutFrom(const std::vector<DiscTitle>& titles, Pause pause, DiscLayout& layout,
                std::size_t first) {
  first = std::min({first, titles.size(), layout.Tracks.size()});
  // Gapless, the track before the first changed title ends where that title
  // begins, and the last track alone ends unrounded.
  if (pause == Pause::None && first > 0) --first;
  CheckTitles(titles, first);
  // Cleared, not freed: the tracks' vectors and strings keep their room.
  layout.Tracks.resize(titles.size());
  for (std::size_t i = first; i < titles.size(); ++i) Reset(layout.Tracks[i]);
  layout.Findings.clear();
  layout.TotalSectors = 0;
  if (pause == Pause::TwoSeconds) {
    LayOutWithPauses(titles, layout.Tracks, first);
  } else {
    LayOutGapless(titles, layout.Tracks, first);
  }
  if (!titles.empty()) {
    const Track& last = layout.Tracks.back();
    layout.TotalSectors = last.Start + last.Sectors;
  }
  layout.Disc74 = FitOn(kDisc74Sectors, layout.TotalSectors);
  layout.Disc80 = FitOn(kDisc80Sectors, layout.TotalSectors);
  FindProblems(titles, layout.Tracks, first);
  AddFindings(layout);
}

std::string ProblemText(const Track& track, Problem problem) {
  switch (problem) {
    case Problem::PastTrack99:
      return "Nach dem 99. Titel: eine CD hat höchstens 99 Titel";
    case Problem::TooShort:
      return "Kürzer als 4 Sekunden: " + MsfText(track.Sectors);
    case Problem::NotCdAudio:
      return "Kein CD-Audio-Format: vor dem Brennen umzuwandeln";
    case Problem::ExportOnly:
      return "Kein CD-Audio-Format: nur beim Export umwandelbar";
    case Problem::NotAWave:
      return track.Reason.empty() ? kNotAWaveText : track.Reason;
    case Problem::PastDiscEnd:
      return "Endet nach 80 Minuten: bei " + MsfText(track.Start + track.Sectors);
  }
  return {};
}

std::vector<std::string> TrackReasons(const Track& track) {
  std::vector<std::string> reasons;
  reasons.reserve(track.Problems.size());
  for (Problem problem : track.Problems) reasons.push_back(ProblemText(track, problem));
  return reasons;
}

}  // namespace disc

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
    const std::optional<std::int64_t>& pause = titles[i].PauseSectors;
    if (pause && (*pause < 0 || *pause > kMaxPauseSectors))
      throw std::invalid_argument("disc::LayOut: pause out of range");
  }
}

void Reset(Track& track) {
  track.Pregap = track.Silence = track.Start = track.Sectors = track.Frames = track.Padding = 0;
  track.Pieces.clear();
  track.Indexes.clear();
  track.Problems.clear();
  track.Reason.clear();
}

// The titles' samples one after another (the stream) fall into runs: a run
// begins at track 1 and at every track with silence before it, and is laid
// on whole sectors from its first sample; only its last sector is padded.
// Every point of a track (where its pregap's audio begins, INDEX 01, its
// index points) lies at the sector boundary at or before its sample, so a
// title's samples past its last whole sector open the next track and the
// recording stays unbroken.
//
//   run:  |title 1        |title 2   .   |title 3 +pad|silence|title 4 +pad|
//   track |1         | 2 (N of 1 + P of 2)|3     |         4
//                    ^ INDEX 00 of 2      ^ INDEX 01 of 2
class Runs {
 public:
  Runs(const std::vector<DiscTitle>& titles, Pause pause)
      : titles_(titles), default_(pause == Pause::TwoSeconds ? kPauseSectors : 0) {}

  void From(std::vector<Track>& tracks, std::size_t from) {
    const std::size_t count = titles_.size();
    if (from >= count) return;
    // The run that track `from` lies in, and where its titles begin.
    std::size_t run = from;
    while (run > 0 && Silence(run) == 0) --run;
    std::int64_t offset = 0;  // of title `title` in the stream
    std::size_t title = 0;
    for (; title < run; ++title) offset += titles_[title].Frames;
    runFrame_ = Begin(run, offset);
    runSector_ =
        run == 0 ? kLeadInSectors : tracks[run].Start - tracks[run].Pregap + tracks[run].Silence;
    for (; title < from; ++title) offset += titles_[title].Frames;
    // A run that begins at `from` is placed by LayOutTrack.
    title_ = title;
    titleAt_ = offset;
    for (std::size_t i = from; i < count; ++i) LayOutTrack(tracks, i, offset);
  }

 private:
  std::int64_t Silence(std::size_t i) const {
    return i == 0 ? 0 : titles_[i].PauseSectors.value_or(default_);
  }
  std::int64_t Pregap(std::size_t i) const {
    return std::clamp<std::int64_t>(titles_[i].PregapFrames, 0, titles_[i].Frames);
  }
  std::int64_t NextPregap(std::size_t i) const {
    return std::clamp<std::int64_t>(titles_[i].NextPregapFrames, 0, titles_[i].Frames - Pregap(i));
  }
  // Where track i's samples begin in the stream: the previous title's last
  // NextPregapFrames are its own. offset: title i's.
  std::int64_t Begin(std::size_t i, std::int64_t offset) const {
    return i == 0 ? 0 : offset - NextPregap(i - 1);
  }
  std::int64_t Snapped(std::int64_t frame) const {
    return runFrame_ + (frame - runFrame_) / kFramesPerSector * kFramesPerSector;
  }
  std::int64_t SectorOf(std::int64_t snapped) const {
    return runSector_ + (snapped - runFrame_) / kFramesPerSector;
  }

  // Track i; offset is title i's and becomes title i + 1's.
  void LayOutTrack(std::vector<Track>& tracks, std::size_t i, std::int64_t& offset) {
    Track& track = tracks[i];
    const DiscTitle& title = titles_[i];
    const std::int64_t begin = Begin(i, offset);
    if (i > 0 && Silence(i) > 0) {
      const Track& before = tracks[i - 1];
      runSector_ = before.Start + before.Sectors + Silence(i);
      runFrame_ = begin;
    }
    const std::int64_t next = offset + title.Frames;
    const bool last = i + 1 == titles_.size() || Silence(i + 1) > 0;
    const std::int64_t end = i + 1 == titles_.size() ? next : Begin(i + 1, next);
    const std::int64_t from = Snapped(begin);
    const std::int64_t upTo = last ? end : Snapped(end);
    const std::int64_t index1 = Snapped(offset + Pregap(i));
    track.Silence = Silence(i);
    const std::int64_t audio = SectorOf(from);
    track.Start = SectorOf(index1);
    track.Pregap = track.Silence + track.Start - audio;
    const std::int64_t endSector = last ? runSector_ + SectorsUp(end - runFrame_) : SectorOf(upTo);
    track.Sectors = endSector - track.Start;
    track.Frames = upTo - from;
    track.Padding = (endSector - audio) * kFramesPerSector - track.Frames;
    AddPieces(track, from, index1);
    AddPieces(track, index1, upTo);
    for (const std::int64_t at : title.Indexes) {
      const std::int64_t sector = SectorOf(Snapped(std::clamp(offset + at, offset, next)));
      const std::int64_t after = track.Indexes.empty() ? track.Start : track.Indexes.back();
      if (sector > after && sector < endSector) track.Indexes.push_back(sector);
    }
    offset = next;
  }

  // The stream's samples [from, upTo) as runs of single titles.
  void AddPieces(Track& track, std::int64_t from, std::int64_t upTo) {
    while (title_ > 0 && titleAt_ > from) titleAt_ -= titles_[--title_].Frames;
    for (std::int64_t at = from; at < upTo;) {
      while (titleAt_ + titles_[title_].Frames <= at) titleAt_ += titles_[title_++].Frames;
      const std::int64_t until = std::min(upTo, titleAt_ + titles_[title_].Frames);
      track.Pieces.push_back({title_, at - titleAt_, until - at});
      at = until;
    }
  }

  const std::vector<DiscTitle>& titles_;
  const std::int64_t default_;
  std::int64_t runFrame_ = 0;   // where the run begins in the stream
  std::int64_t runSector_ = 0;  // its first sector on the disc
  std::size_t title_ = 0;       // a title near the pieces being made
  std::int64_t titleAt_ = 0;    // where it begins in the stream
};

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
  // The track before the first changed title ends where that title's track
  // begins, and the last track of a run alone ends unrounded.
  if (first > 0) --first;
  CheckTitles(titles, first);
  // Cleared, not freed: the tracks' vectors and strings keep their room.
  layout.Tracks.resize(titles.size());
  for (std::size_t i = first; i < titles.size(); ++i) Reset(layout.Tracks[i]);
  layout.Findings.clear();
  layout.TotalSectors = 0;
  Runs(titles, pause).From(layout.Tracks, first);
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

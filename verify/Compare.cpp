// The comparison as one pass: the table of contents and the CD-TEXT, the
// drive's offset, then every frame of the disc once, streamed.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "disc/Texts.h"
#include "verify/Verify.h"
#include "verify/detail/DiscReader.h"
#include "verify/detail/ExpectedStream.h"

namespace verify {
namespace {

using detail::SpanOf;
using detail::TrackSpan;

// Positions and lengths here count frames, one left and one right sample each, so an index into a
// sample buffer is twice the frame number.
constexpr std::int64_t kSector = disc::kFramesPerSector;
// Frames of track 1 sought on the disc: ten sectors tell one place from any
// other in music; silence is passed over first.
constexpr std::int64_t kWindow = 10 * kSector;
// At 588 frames to a sector, a block is 37632 frames or 75264 samples.
constexpr std::int64_t kBlock = 64 * kSector;

std::string Quoted(const std::string& text) { return "„" + disc::ShownText(text, 200) + "“"; }

// What a CUE sheet makes of a text (the export writes quotes as ' there and
// drops a closing backslash): a disc burnt from disc.cue carries that.
std::string AsInCue(std::string text) {
  std::replace(text.begin(), text.end(), '"', '\'');
  while (!text.empty() && text.back() == '\\') text.pop_back();
  return text;
}

// The disc's frames [first, first + count) as far as they exist, sector by
// sector; a sector read once is kept while the next block still needs it.
class DiscFrames {
 public:
  DiscFrames(detail::DiscReader& reader, std::int64_t frames) : reader_(reader), frames_(frames) {}

  // Fills out; Missing(f) and Unreadable(f) tell about frame f of the range.
  void Load(std::int64_t first, std::int64_t count, std::vector<std::int16_t>& out) {
    // Frames outside the disc stay zero in out and look like silence, so a caller has to ask
    // Missing before it trusts a match.
    out.assign(static_cast<std::size_t>(count) * 2, 0);
    // Errors belong to one Load: Unreadable must be asked before the next call, which also ends
    // the life of the string it points to.
    errors_.clear();
    const std::int64_t from = std::max<std::int64_t>(first, 0);
    const std::int64_t to = std::min(first + count, frames_);
    for (std::int64_t sector = from / kSector; sector * kSector < to; ++sector) {
      const std::string& error = Sector(sector);
      // A sector that fails does not stop the load. Its error is noted under its number and the
      // rest of the range is still filled.
      if (!error.empty()) errors_.push_back({sector, error});
      // Cuts the sector to the part asked for. With first 1000 and count 400, sector 1 gives
      // frames 1000 to 1175 and sector 2 gives 1176 to 1399; the first lands at the start of out.
      const std::int64_t lo = std::max(sector * kSector, from);
      const std::int64_t hi = std::min((sector + 1) * kSector, to);
      std::copy(cached_.begin() + (lo - sector * kSector) * 2,
                cached_.begin() + (hi - sector * kSector) * 2, out.begin() + (lo - first) * 2);
    }
  }
  bool Missing(std::int64_t frame) const { return frame < 0 || frame >= frames_; }
  // The reader's words when frame's sector could not be read; else null.
  const std::string* Unreadable(std::int64_t frame) const {
    for (const auto& [sector, error] : errors_)
      if (frame / kSector == sector) return &error;
    return nullptr;
  }
  bool AnyUnreadable() const { return !errors_.empty(); }

 private:
  // Keeps just the last sector, which suffices because blocks are loaded in ascending order: with
  // an offset of 6, one block ends six frames into a sector and the next begins in that same one.
  // A failed sector is kept with its error as well, so the next block does not repeat its retries.
  const std::string& Sector(std::int64_t sector) {
    if (sector != cachedSector_) {
      cached_.assign(kSector * 2, 0);
      cachedError_ = reader_.Read(sector, cached_.data());
      cachedSector_ = sector;
    }
    return cachedError_;
  }

  detail::DiscReader& reader_;
  std::int64_t frames_;
  std::vector<std::pair<std::int64_t, std::string>> errors_;  // of the last Load
  std::vector<std::int16_t> cached_;
  std::int64_t cachedSector_ = -1;
  std::string cachedError_;
};

// Gathers everything into report_ while Run goes through its steps. One object serves one Run,
// since nothing resets the report.
class Comparison {
 public:
  Comparison(const ExpectedDisc& expected, const std::function<bool(double)>& progress)
      : expected_(expected), progress_(progress) {}

  // Open comes first because the later steps use the reader's table of contents, and FindOffset
  // comes before CompareAudio, which shifts its reads by the result. When a step stops early, the
  // report goes back with what was found so far.
  VerifyReport Run(const std::string& source) {
    if (std::string error = reader_.Open(source); !error.empty()) {
      report_.Error = error;
      return report_;
    }
    CompareToc();
    CompareText();
    total_ = detail::DiscFrames(expected_);
    // The real length of the disc in frames, from its lead-out; a negative lead-out counts as an
    // empty disc, so that every frame is missing.
    discFrames_ = std::max<std::int64_t>(reader_.Toc().LeadOut, 0) * kSector;
    // One check per expected track, however many the disc has; CompareRun indexes this by expected
    // track.
    report_.Tracks.resize(expected_.Layout.Tracks.size());
    if (!FindOffset() || !CompareAudio()) return report_;
    return report_;
  }

 private:
  void CompareToc() {
    const detail::DiscToc& toc = reader_.Toc();
    const auto& tracks = expected_.Layout.Tracks;
    auto& out = report_.TocDifferences;
    if (toc.Starts.size() != tracks.size()) {
      out.push_back("Die CD hat " + std::to_string(toc.Starts.size()) + " Tracks, erwartet " +
                    std::to_string(tracks.size()));
    }
    // Only tracks that both sides have are compared one by one; a differing count has been
    // reported above.
    for (std::size_t i = 0; i < std::min(toc.Starts.size(), tracks.size()); ++i) {
      const std::string name = "Track " + std::to_string(i + 1);
      if (!toc.Audio[i]) out.push_back(name + " ist kein Audio-Track");
      // The layout counts the lead-in, the disc's sector numbers do not: a layout start of
      // kLeadInSectors is sector 0 on the disc.
      const std::int64_t start = tracks[i].Start - disc::kLeadInSectors;
      if (toc.Starts[i] != start) {
        out.push_back(name + " beginnt bei " + disc::MsfText(toc.Starts[i]) + ", erwartet " +
                      disc::MsfText(start));
      }
    }
    const std::int64_t end = expected_.Layout.TotalSectors - disc::kLeadInSectors;
    if (!tracks.empty() && toc.LeadOut != end) {
      out.push_back("Die CD endet bei " + disc::MsfText(toc.LeadOut) + ", erwartet " +
                    disc::MsfText(end));
    }
    // The codes asked for, and none where none was.
    const std::string& catalogue = expected_.Catalogue;
    // Meaningful treats a code of nothing but zeros and spaces as no code, so such a number on the
    // disc is no difference when none was asked for.
    if (catalogue.empty() && detail::Meaningful(toc.Catalogue)) {
      out.push_back("Die CD trägt die Katalognummer " + toc.Catalogue + ", erwartet keine");
    } else if (!catalogue.empty() && toc.Catalogue != catalogue) {
      out.push_back((detail::Meaningful(toc.Catalogue)
                         ? "Die CD trägt die Katalognummer " + toc.Catalogue
                         : std::string("Die CD trägt keine Katalognummer")) +
                    ", erwartet " + catalogue);
    }
    // Runs to the longer list, with an empty code standing in for the shorter one, so a surplus
    // code and a lacking one are both reported.
    for (std::size_t i = 0; i < std::max(toc.Isrcs.size(), expected_.Isrcs.size()); ++i) {
      const std::string found = i < toc.Isrcs.size() ? toc.Isrcs[i] : "";
      const std::string wanted = i < expected_.Isrcs.size() ? expected_.Isrcs[i] : "";
      const std::string name = "Track " + std::to_string(i + 1);
      if (wanted.empty() && detail::Meaningful(found)) {
        out.push_back(name + " trägt den ISRC " + found + ", erwartet keinen");
      } else if (!wanted.empty() && found != wanted) {
        out.push_back((detail::Meaningful(found) ? name + " trägt den ISRC " + found
                                                 : name + " trägt keinen ISRC") +
                      ", erwartet " + wanted);
      }
    }
  }

  void CompareText() {
    std::optional<disc::CdTextProposal> found = reader_.CdText();
    const auto blank = [](const disc::CdTextEntry& e) {
      return e.Title.empty() && e.Performer.empty();
    };
    // CD-TEXT whose entries are all blank counts as none: it is no difference when none was
    // wanted, and reported as lacking when some was.
    if (found && blank(found->Disc) &&
        std::all_of(found->Tracks.begin(), found->Tracks.end(), blank))
      found.reset();
    const std::optional<disc::CdTextProposal>& wanted = expected_.CdText;
    auto& out = report_.TextDifferences;
    if (!wanted && !found) return;
    if (!found) {
      out.push_back("CD-TEXT fehlt auf der CD");
      return;
    }
    if (!wanted) {
      out.push_back("Die CD trägt CD-TEXT, erwartet keinen");
      return;
    }
    CompareEntry("der CD", found->Disc, wanted->Disc);
    for (std::size_t i = 0; i < wanted->Tracks.size(); ++i) {
      const disc::CdTextEntry none;
      CompareEntry("von Track " + std::to_string(i + 1),
                   i < found->Tracks.size() ? found->Tracks[i] : none, wanted->Tracks[i]);
    }
  }

  void CompareEntry(const std::string& whose, const disc::CdTextEntry& found,
                    const disc::CdTextEntry& wanted) {
    const auto check = [&](const char* field, const std::string& on, const std::string& want) {
      if (on == want || on == AsInCue(want)) return;
      report_.TextDifferences.push_back("CD-TEXT: " + std::string(field) + " " + whose + " ist " +
                                        Quoted(on) + ", erwartet " + Quoted(want));
    };
    check("Titel", found.Title, wanted.Title);
    check("Interpret", found.Performer, wanted.Performer);
  }

  // False when cancelled or the titles cannot be read.
  bool FindOffset() {
    // With no tracks there is nothing to seek. The offset is still set, because Passed demands
    // one.
    if (expected_.Layout.Tracks.empty()) {
      report_.Offset = 0;
      return true;
    }
    const TrackSpan first = SpanOf(expected_.Layout.Tracks.front());
    // The first sounding frame of track 1.
    detail::ExpectedStream stream(expected_);
    std::vector<std::int16_t> block(kBlock * 2);
    std::int64_t sound = -1;
    for (std::int64_t at = 0; at < first.End && sound < 0; at += kBlock) {
      const std::int64_t n = std::min(kBlock, first.End - at);
      if (!ReadExpected(stream, n, block)) return false;
      const auto hit =
          std::find_if(block.begin(), block.begin() + n * 2, [](std::int16_t s) { return s != 0; });
      // The hit counts samples, not frames: sample 7 of the block is the right channel of frame 3,
      // and 7 / 2 gives 3.
      if (hit != block.begin() + n * 2) sound = at + (hit - block.begin()) / 2;
    }
    // A track 1 of pure silence would match in many places, so zero is taken and marked as
    // assumed.
    if (sound < 0) {
      report_.Offset = 0;
      report_.OffsetAssumed = true;
      return true;
    }
    // Far enough in that an offset either way stays on the disc.
    if (sound < kOffsetSearch && kOffsetSearch + kWindow <= first.End) sound = kOffsetSearch;
    // Shorter than kWindow when the track ends sooner: with 3000 frames left after sound, 3000 are
    // compared.
    const std::int64_t window = std::min(kWindow, first.End - sound);
    // The first stream has already been read past sound, so a fresh one starts at frame 0 and the
    // frames before sound are cut off afterwards.
    detail::ExpectedStream again(expected_);
    std::vector<std::int16_t> wanted(static_cast<std::size_t>(sound + window) * 2);
    if (!ReadExpected(again, sound + window, wanted)) return false;
    wanted.erase(wanted.begin(), wanted.begin() + sound * 2);

    // One load covers every candidate: offset d begins at frame kOffsetSearch + d of found. The
    // range may start before the disc, where Load leaves zeros.
    const std::int64_t from = sound - kOffsetSearch;
    const std::int64_t count = window + 2 * kOffsetSearch;
    DiscFrames disc(reader_, discFrames_);
    std::vector<std::int16_t> found;
    disc.Load(from, count, found);
    const auto matchesAt = [&](std::int64_t offset) {
      const std::int64_t at = sound + offset;
      // The window is contiguous, so its two ends decide whether all of it lies on the disc.
      // Without this, zeros from outside could pass for real silence.
      if (disc.Missing(at) || disc.Missing(at + window - 1)) return false;
      return std::equal(wanted.begin(), wanted.end(), found.begin() + (at - from) * 2);
    };
    // Tries 0, 1, -1, 2, -2 and so on, so that of several matching places the nearest wins.
    for (std::int64_t d = 0; d <= kOffsetSearch; ++d) {
      for (const std::int64_t offset : {d, -d}) {
        if (matchesAt(offset)) {
          report_.Offset = offset;
          return true;
        }
      }
    }
    return true;  // not found: compared without an offset, reported as not found
  }

  bool ReadExpected(detail::ExpectedStream& stream, std::int64_t frames,
                    std::vector<std::int16_t>& out) {
    if (std::string error = stream.Read(frames, out.data()); !error.empty()) {
      report_.Error = error;
      return false;
    }
    return true;
  }

  // False when cancelled or the titles cannot be read.
  bool CompareAudio() {
    const std::int64_t offset = report_.Offset.value_or(0);
    const std::int64_t margin = std::abs(offset);
    const auto& tracks = expected_.Layout.Tracks;
    detail::ExpectedStream stream(expected_);
    DiscFrames disc(reader_, discFrames_);
    std::vector<std::int16_t> wanted(kBlock * 2), found;
    std::size_t track = 0;
    for (std::int64_t at = 0; at < total_; at += kBlock) {
      const std::int64_t n = std::min(kBlock, total_ - at);
      if (!ReadExpected(stream, n, wanted)) return false;
      // The shift is applied here, so index i of wanted and index i of found belong together from
      // now on.
      disc.Load(at + offset, n, found);
      // Runs of frames within one track.
      for (std::int64_t e = at; e < at + n;) {
        while (SpanOf(tracks[track]).End <= e) ++track;
        // A run ends at the block's end or the track's, whichever comes first: if track 1 ends at
        // frame 30000, the block from 0 to 37632 splits into [0, 30000) and [30000, 37632).
        const std::int64_t end = std::min(at + n, SpanOf(tracks[track]).End);
        CompareRun(track, e, end, at, offset, margin, wanted, found, disc);
        e = end;
      }
      // Asked once per block, so a cancelled report holds the counts of the blocks done up to
      // then.
      if (progress_ && !progress_(static_cast<double>(at + n) / static_cast<double>(total_))) {
        report_.Cancelled = true;
        return false;
      }
    }
    return true;
  }

  // Expected frames [from, to) of one track; block begins at frame `at`.
  void CompareRun(std::size_t track, std::int64_t from, std::int64_t to, std::int64_t at,
                  std::int64_t offset, std::int64_t margin, const std::vector<std::int16_t>& wanted,
                  const std::vector<std::int16_t>& found, const DiscFrames& disc) {
    TrackCheck& check = report_.Tracks[track];
    // An offset pushes frames over one edge of the disc, and the same number is left out at both
    // ends. With an offset of 6, a run [0, 1000) far from the end is compared from frame 6, and
    // NotCompared grows by 6.
    const std::int64_t lo = std::clamp(margin, from, to);
    const std::int64_t hi = std::clamp(total_ - margin, lo, to);
    check.NotCompared += (lo - from) + (to - hi);
    const auto w = wanted.begin() + (lo - at) * 2;
    const auto f = found.begin() + (lo - at) * 2;
    const bool whole = !disc.Missing(lo + offset) && !disc.Missing(hi - 1 + offset);
    // Equal samples alone are not enough for the shortcut, as zeros may also stand for missing or
    // unreadable frames.
    if (lo == hi || (whole && !disc.AnyUnreadable() && std::equal(w, w + (hi - lo) * 2, f)))
      return;  // the common case: all alike
    const std::int64_t audio = SpanOf(expected_.Layout.Tracks[track]).Audio;
    for (std::int64_t e = lo; e < hi; ++e) {
      const std::size_t i = static_cast<std::size_t>(e - at) * 2;
      if (const std::string* error = disc.Unreadable(e + offset)) {
        // Keeps the first error of the track. Unreadable replaces Differs and is never replaced by
        // it, while Differing keeps the frames counted so far.
        if (check.Result != Verdict::Unreadable) check.Error = *error;
        check.Result = Verdict::Unreadable;
        continue;
      }
      // A missing frame differs even where silence was expected.
      if (!disc.Missing(e + offset) && wanted[i] == found[i] && wanted[i + 1] == found[i + 1])
        continue;
      // Counted from the track's Audio frame, so a difference ahead of that point gives a negative
      // number.
      if (check.Differing++ == 0) check.FirstDiffering = e - audio;
      if (check.Result == Verdict::Identical) check.Result = Verdict::Differs;
    }
  }

  const ExpectedDisc& expected_;
  // Held by reference like expected_, so both must outlive the object; the function may be empty.
  const std::function<bool(double)>& progress_;
  detail::DiscReader reader_;
  VerifyReport report_;
  std::int64_t total_ = 0, discFrames_ = 0;
};

}  // namespace

// An offset that was not found fails the check even if all else agrees; an assumed one does not.
bool VerifyReport::Passed() const {
  return Error.empty() && !Cancelled && Offset && TocDifferences.empty() &&
         TextDifferences.empty() &&
         std::all_of(Tracks.begin(), Tracks.end(),
                     [](const TrackCheck& t) { return t.Result == Verdict::Identical; });
}

VerifyReport VerifyDisc(const std::string& deviceOrImage, const ExpectedDisc& expected,
                        const std::function<bool(double)>& progress) {
  Comparison comparison(expected, progress);
  try {
    return comparison.Run(deviceOrImage);
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so its handler must stand before the general one to
    // let it through.
    throw;
  } catch (const std::exception& e) {
    // A fresh report: what was found before the exception is dropped, and the error text keeps
    // Passed false.
    VerifyReport report;
    report.Error = std::string("Prüfen fehlgeschlagen: ") + e.what();
    return report;
  }
}

}  // namespace verify

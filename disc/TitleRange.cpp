/*
 * Cuts a title's range to its file and converts its positions to the disc's 44,100 Hz frames.
 * TitleFramesOf does the cutting at the file's rate; CdRangeOf and CdFramesInto convert positions,
 * and LayOutChoice writes the results into the layout's title. DiscTitleOf goes that way only when
 * the rate is known and the choice asks for more than a whole file and its pause.
 */
#include "disc/TitleRange.h"

#include <algorithm>

namespace disc {
namespace {

std::int64_t CdAt(std::int64_t frame, std::uint32_t rate) {
  return rate == 0 || rate == kCdRate ? frame : CdFramesOf(frame, rate);
}

}  // namespace

// Frames 0 means up to the file's end; a First beyond that end gives 0, not a negative length.
std::int64_t TitleFramesOf(const TitleSource& source, std::int64_t fileFrames) {
  const std::int64_t left = std::max<std::int64_t>(0, fileFrames - source.First);
  return source.Frames == 0 ? left : std::min(source.Frames, left);
}

CdRange CdRangeOf(const TitleSource& source, std::uint32_t rate, std::int64_t fileFrames) {
  const std::int64_t first = std::min(source.First, fileFrames);
  const std::int64_t end = first + TitleFramesOf(source, fileFrames);
  // Both ends are converted and then subtracted; converting the length itself could round
  // differently and leave a gap or an overlap between neighbours.
  return {CdAt(first, rate), CdAt(end, rate) - CdAt(first, rate)};
}

std::int64_t CdFramesInto(const TitleSource& source, std::uint32_t rate, std::int64_t at) {
  return CdAt(source.First + at, rate) - CdAt(source.First, rate);
}

std::optional<std::int64_t> TitleLengthOf(const TitleFacts& facts, const TitleSource& source) {
  if (facts.State == TitleFacts::Reading::Pending) return std::nullopt;
  if (FileRateOf(facts) == 0) return std::nullopt;
  return TitleFramesOf(source, FileFramesOf(facts));
}

void LayOutChoice(std::uint32_t rate, std::int64_t fileFrames, const DiscTitleChoice& choice,
                  DiscTitle& title) {
  const TitleSource& source = choice.Source;
  title.PauseSectors = choice.PauseSectors;
  title.Frames = CdRangeOf(source, rate, fileFrames).Frames;
  const auto into = [&](std::int64_t at) {
    return std::clamp<std::int64_t>(CdFramesInto(source, rate, at), 0, title.Frames);
  };
  title.PregapFrames = into(choice.PregapFrames);
  const std::int64_t own = TitleFramesOf(source, fileFrames);
  // Measured back from the title's end, then held to what the first pregap leaves: of 1,000 frames
  // at 44,100 Hz with pregaps of 700 and 500, the next one gets 300.
  title.NextPregapFrames = std::min(title.Frames - into(own - choice.NextPregapFrames),
                                    title.Frames - title.PregapFrames);
  title.Indexes.clear();
  for (const std::int64_t index : choice.Indexes) title.Indexes.push_back(into(index));
}

DiscTitle DiscTitleOf(const TitleFacts& facts, const DiscTitleChoice& choice) {
  DiscTitle title = DiscTitleOf(facts);
  title.PauseSectors = choice.PauseSectors;
  const std::uint32_t rate = FileRateOf(facts);
  const TitleSource& source = choice.Source;
  // A whole file, as ever: its facts' frames.
  if (rate == 0 || (source.First == 0 && source.Frames == 0 && choice.PregapFrames == 0 &&
                    choice.NextPregapFrames == 0 && choice.Indexes.empty()))
    return title;
  LayOutChoice(rate, FileFramesOf(facts), choice, title);
  return title;
}

}  // namespace disc

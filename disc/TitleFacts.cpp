#include "disc/TitleFacts.h"

namespace disc {
namespace {

constexpr std::uint16_t kFormatPcm = 1;  // WAVE_FORMAT_PCM

}  // namespace

bool IsCdAudio(const TitleFacts& facts) {
  return facts.State == TitleFacts::Reading::Known && facts.FormatTag == kFormatPcm &&
         facts.SamplesPerSec == kCdRate && facts.BitsPerSample == 16 && facts.Channels == 2;
}

DiscTitle DiscTitleOf(const TitleFacts& facts) {
  switch (facts.State) {
    case TitleFacts::Reading::Pending:
      return {};
    case TitleFacts::Reading::Refused:
      // Its length counts in the layout as the converted copy's; a title refused outright counts 0
      // frames and brings the reason.
      if (facts.ExportOnly) return {TitleKind::ExportOnly, facts.Frames, {}};
      return {TitleKind::NotAWave, 0, facts.Reason};
    case TitleFacts::Reading::Known:
      break;
  }
  return {IsCdAudio(facts) ? TitleKind::CdAudio : TitleKind::NotCdAudio, facts.Frames, {}};
}

std::uint32_t FileRateOf(const TitleFacts& facts) {
  if (facts.SourceRate != 0) return facts.SourceRate;
  if (facts.SamplesPerSec != 0) return facts.SamplesPerSec;
  return facts.Frames > 0 ? static_cast<std::uint32_t>(kCdRate) : 0;
}

std::int64_t FileFramesOf(const TitleFacts& facts) {
  if (facts.SourceRate != 0) return facts.SourceFrames;
  const std::uint32_t rate = FileRateOf(facts);
  // Otherwise whole seconds and the rest are scaled apart, which keeps the products small: 66,150
  // frames at 48,000 Hz give 48,000 + 24,000 = 72,000.
  if (rate == 0 || rate == kCdRate) return facts.Frames;
  // Only a reader that set no SourceFrames gets here: near enough.
  return facts.Frames / kCdRate * rate + facts.Frames % kCdRate * rate / kCdRate;
}

}  // namespace disc

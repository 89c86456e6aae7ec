/*
 * Sorts what was read of a title's file into the kind and length the disc's layout works with, CD
 * audio being plain PCM of the right rate, depth and channels.
 */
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
      // Comes before NotAWave, as an exportable title keeps its length, not 0.
      if (facts.ExportOnly) return {TitleKind::ExportOnly, facts.Frames, {}};
      return {TitleKind::NotAWave, 0, facts.Reason};
    case TitleFacts::Reading::Known:
      break;
  }
  return {IsCdAudio(facts) ? TitleKind::CdAudio : TitleKind::NotCdAudio, facts.Frames, {}};
}

}  // namespace disc

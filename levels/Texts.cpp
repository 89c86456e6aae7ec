/*
 * Turns measured figures into German display text. The three public text functions pick a wording
 * from the state, the reason bits or the counts, and every decibel or loudness figure goes through
 * DecimalText, so rounding, sign and infinities look alike everywhere. Nothing is shared between
 * calls.
 */
#include "levels/Texts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace levels {
namespace {

std::string ClippingText(std::int64_t runs) {
  return std::to_string(runs) + (runs == 1 ? " Übersteuerung" : " Übersteuerungen");
}

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : separator) + part;
  return out;
}

std::string DistanceText(const TLevelMark& mark, const char* direction) {
  // The direction word carries the sign, so the distance is printed without one.
  return DecimalText(std::fabs(mark.FromMedianLu)) + " LU " + direction +
         " als der Median der Liste (" + DecimalText(mark.MedianLufs) + " LUFS)";
}

}  // namespace

std::string DecimalText(double value, bool plusSign) {
  if (std::isnan(value)) return "?";
  if (std::isinf(value)) return value < 0 ? "-∞" : "∞";
  // Bounded so that the tenths fit a long long: decibels never come near.
  const long long tenths = std::llround(std::clamp(value, -1e15, 1e15) * 10);
  // The sign is taken from the rounded tenths and the digits from their magnitude, since -3 / 10
  // is 0 and would lose the minus: -0.26 becomes -3 tenths and prints "-0,3", while -0.04 becomes
  // 0 and prints "0,0".
  const long long magnitude = std::llabs(tenths);
  std::string text = tenths < 0 ? "-" : tenths > 0 && plusSign ? "+" : "";
  text += std::to_string(magnitude / 10);
  text += ',';
  text += std::to_string(magnitude % 10);
  return text;
}

std::string LevelsText(const TTitleLevels& title) {
  switch (title.State) {
    case TLevelsState::Unmeasurable:
      return title.Reason;
    case TLevelsState::Cancelled:
      return "Pegelmessung abgebrochen";
    case TLevelsState::Measured:
      break;
  }
  // A peak amplitude of 0 is stored as minus infinity. This comes before the loudness test,
  // because loudness can be infinite for a title that is quiet but not silent.
  if (std::isinf(title.SamplePeakDbfs)) return "Stille";
  std::vector<std::string> parts;
  parts.push_back(std::isfinite(title.IntegratedLufs) ? DecimalText(title.IntegratedLufs) + " LUFS"
                                                      : std::string("Unter -70 LUFS"));
  parts.push_back("Spitze " + DecimalText(title.TruePeakDbtp, true) + " dBTP");
  if (title.ClippedRuns > 0) parts.push_back(ClippingText(title.ClippedRuns));
  return Joined(parts, ", ");
}

std::string MarkText(const TLevelMark& mark) {
  std::vector<std::string> parts;
  // Reasons is a bit set, so several parts may be added, in this fixed order.
  if (mark.Reasons & kMarkLouder) parts.push_back(DistanceText(mark, "lauter"));
  if (mark.Reasons & kMarkQuieter) parts.push_back(DistanceText(mark, "leiser"));
  if (mark.Reasons & kMarkTruePeak)
    parts.push_back("Spitze über " + DecimalText(kMarkTruePeakDbtp) + " dBTP");
  if (mark.Reasons & kMarkClipped) parts.push_back("Übersteuert");
  return Joined(parts, "; ");
}

std::string DiscLevelsText(const TDiscLevels& disc) {
  std::string text = "Lautheit gesamt: ";
  // Tested first, so a disc with no measured title is not called silent, whatever its loudness
  // field holds.
  if (disc.Measured == 0) {
    text += "noch nicht gemessen";
  } else if (std::isinf(disc.IntegratedLufs)) {
    text += "Stille";
  } else {
    text +=
        DecimalText(disc.IntegratedLufs) + " LUFS, Spanne " + DecimalText(disc.SpreadLu) + " LU";
  }
  if (disc.Unmeasurable > 0)
    text += "\nPegel nicht messbar: " + std::to_string(disc.Unmeasurable) + " Titel";
  return text;
}

}  // namespace levels

/*
 * Turns typed times into sectors or sample frames, and frames back into text. Both parsers trim
 * the outer spaces, cut the text at its colons and pass the numbers through one strict reader, so
 * a single bad part refuses the whole text. FramesOfText leaves the sector notation to
 * SectorsOfText and scales its result.
 */
#include "app/TimeText.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "disc/Layout.h"

namespace sonelka {
namespace {

std::optional<std::int64_t> Whole(std::string_view text) {
  // Nine digits keep the later products within 64 bits: 999,999,999 hours make about 1.6e17
  // frames.
  if (text.empty() || text.size() > 9) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so comparing the end is what refuses
  // "12x" or "1 2".
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// Gives at least one part, and an empty one for a leading, trailing or doubled colon, which Whole
// then refuses. The parts are views into the caller's text.
std::vector<std::string_view> Parts(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t colon = text.find(':');
    parts.push_back(text.substr(0, colon));
    if (colon == std::string_view::npos) return parts;
    text.remove_prefix(colon + 1);
  }
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::int64_t> SectorsOfText(std::string_view text) {
  const std::vector<std::string_view> parts = Parts(Trimmed(text));
  if (parts.size() > 3) return std::nullopt;
  std::vector<std::int64_t> values;
  for (std::string_view part : parts) {
    const auto value = Whole(part);
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  constexpr std::int64_t kPerSecond = disc::kSectorsPerSecond;
  switch (values.size()) {
    case 1:
      return values[0] * kPerSecond;
    case 2:
      if (values[1] >= 60) return std::nullopt;
      return (values[0] * 60 + values[1]) * kPerSecond;
    // Three parts are left: "1:02:03" is 62 * 75 + 3 = 4653 sectors.
    default:
      if (values[1] >= 60 || values[2] >= kPerSecond) return std::nullopt;
      return (values[0] * 60 + values[1]) * kPerSecond + values[2];
  }
}

std::optional<std::int64_t> FramesOfText(std::string_view text) {
  const std::vector<std::string_view> parts = Parts(Trimmed(text));
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  const std::string_view last = parts.back();
  const std::size_t point = last.find_first_of(".,");
  // Three parts are ambiguous. "1:02:03" counts as sectors and gives 4653 * 588 = 2,735,964
  // frames, while "1:02:03.0" and "1:02:3" are read as hours, minutes and seconds.
  const bool sectors = parts.size() == 3 && point == std::string_view::npos && last.size() == 2 &&
                       parts[1].size() == 2;
  if (sectors) {
    const auto value = SectorsOfText(text);
    if (!value) return std::nullopt;
    return *value * disc::kFramesPerSector;
  }
  std::int64_t seconds = 0;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto value = Whole(parts[i]);
    // The first part alone may pass 59: "75:00" is 75 minutes.
    if (!value || (i > 0 && *value >= 60)) return std::nullopt;
    seconds = seconds * 60 + *value;
  }
  const auto wholeSeconds = Whole(last.substr(0, point));
  if (!wholeSeconds || *wholeSeconds >= 60) return std::nullopt;
  seconds = seconds * 60 + *wholeSeconds;
  std::int64_t frames = seconds * disc::kCdRate;
  if (point != std::string_view::npos) {
    const std::string_view decimals = last.substr(point + 1);
    if (decimals.empty() || decimals.size() > 9) return std::nullopt;
    const auto value = Whole(decimals);
    if (!value) return std::nullopt;
    // The digit count sets the scale, so leading zeros matter: ".05" is 5 over 100, and (5 *
    // 88,200 + 100) / 200 gives 2205 frames.
    std::int64_t scale = 1;
    for (std::size_t i = 0; i < decimals.size(); ++i) scale *= 10;
    frames += (*value * disc::kCdRate * 2 + scale) / (2 * scale);  // to the nearest
  }
  return frames;
}

std::string PositionText(std::int64_t frames) {
  if (frames < 0) frames = 0;
  // Rounding down means the text need not read back to the same frame: frame 1 shows as
  // "0:00.000".
  const std::int64_t ms = frames * 1000 / disc::kCdRate;
  const std::int64_t seconds = ms / 1000, minutes = seconds / 60, hours = minutes / 60;
  char text[48];
  if (hours > 0) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes % 60), static_cast<long long>(seconds % 60),
                  static_cast<long long>(ms % 1000));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", static_cast<long long>(minutes),
                  static_cast<long long>(seconds % 60), static_cast<long long>(ms % 1000));
  }
  return text;
}

}  // namespace sonelka

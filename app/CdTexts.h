#pragma once
// What the window says about a playlist and a CD: each title's tooltip and
// mark, and the total against a 74- or 80-minute disc. Main thread only.
#include <QColor>
#include <QString>
#include <cstdint>

#include "app/TitleInfo.h"

namespace sonelka {

constexpr std::int64_t kCd74Frames = 74 * 60 * kCdFramesPerSecond;
constexpr std::int64_t kCd80Frames = 80 * 60 * kCdFramesPerSecond;

// The colour of a title that is not CD audio and of a total past 80 minutes.
QColor WarningColour();

// "m:ss" of a whole number of seconds; "-m:ss" below 0.
QString MinutesText(std::int64_t seconds);

// The tooltip of a playlist entry: its path, then its length and format, or
// why it is marked, or "…" while it is being read.
QString TitleToolTip(const QString& path, const TitleInfo& info);
// Drawn in the warning colour: known but not CD audio, or refused.
bool IsMarked(const TitleInfo& info);

// The playlist's titles counted against a CD.
struct CdTotal {
  std::int64_t Frames = 0;  // of the titles whose length is known
  int Pending = 0;          // titles still being read
  int Refused = 0;          // titles without a length
};

// "61:26 / 74:00"; the 80-minute disc once the total passes 74 minutes.
QString CdTotalText(const CdTotal& total);
// Past what the longer disc holds.
bool IsTooLong(const CdTotal& total);
// The exact figures in CD frames and what is left on either disc.
QString CdTotalToolTip(const CdTotal& total);

}  // namespace sonelka

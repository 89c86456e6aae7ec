#pragma once
// What the window says about a playlist and a CD: each title's tooltip and
// mark, and the total against a 74- or 80-minute disc, from the disc's
// layout (lead-in and pauses counted). Main thread only.
#include <QColor>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "app/TitleInfo.h"
#include "disc/Layout.h"

namespace sonelka {

// The colour of a title a burner refuses or a disc cannot hold, and of a
// total past 80 minutes.
QColor WarningColour();

// "m:ss" of a whole number of seconds; "-m:ss" below 0.
QString MinutesText(std::int64_t seconds);

// The tooltip of a playlist entry: its path, then its length and format, or
// why it is refused, or "…" while it is being read; then its track number
// and start on the disc and what else keeps it off a disc. track is null
// while the layout does not know the entry yet.
QString TitleToolTip(const QString& path, const TitleInfo& info, int number = 0,
                     const disc::Track* track = nullptr);
// Drawn in the warning colour: known but not CD audio, or refused, or its
// track has a problem (a title still being read has none).
bool IsMarked(const TitleInfo& info, const disc::Track* track = nullptr);

// The playlist laid out on a CD.
struct CdTotal {
  std::int64_t Sectors = 0;  // to the end of the last track, lead-in included
  int Pending = 0;           // titles still being read
  int Refused = 0;           // titles without a length
  disc::Pause Pause = disc::Pause::TwoSeconds;
  std::vector<std::string> Findings;  // of the layout, once every title is read
};

// "61:26 / 74:00"; the 80-minute disc once the total passes 74 minutes.
QString CdTotalText(const CdTotal& total);
// Past what the longer disc holds.
bool IsTooLong(const CdTotal& total);
// The exact figures in CD frames, what is left on either disc, the pause and
// what a burner would refuse.
QString CdTotalToolTip(const CdTotal& total);

// "Pause zwischen Titeln: 2 Sekunden" or "… keine".
QString PauseText(disc::Pause pause);

}  // namespace sonelka

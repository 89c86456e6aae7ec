#pragma once
// The export asked for by a disc's choices: the one place where what the user
// decided becomes an ExportRequest. Any thread.
#include <string>
#include <vector>

#include "disc/Disc.h"
#include "disc/Export.h"

namespace disc {

// The titles' paths and choices (ranges, pauses, pregaps, index points,
// ISRCs, pre-emphasis) and the disc's pause, catalogue number, CD-TEXT and
// loudness matching, for the export into folder. The CD-TEXT is `proposed`
// (from the titles' tags, one entry a title) with every title and performer
// the user wrote put over it. Raises Exception naming the first title with
// a choice the export cannot write yet: a gain of its own.
ExportRequest ExportRequestOf(const DiscChoices& disc, const std::string& folder,
                              const CdTextProposal& proposed);
// `proposed` with every title and performer the user wrote put over it; one
// entry a title.
CdTextProposal ChosenCdText(const DiscChoices& disc, const CdTextProposal& proposed);
// The titles' paths, in order.
std::vector<std::string> SourcePaths(const DiscChoices& disc);

}  // namespace disc

/*
 * Builds an ExportRequest from a disc's choices, merging the user's CD-TEXT over the proposed one
 * through ChosenCdText. A title with a gain other than 0 stops the build with an Exception, so no
 * partly filled request gets out.
 */
#include "disc/ChoicesExport.h"

#include "disc/Texts.h"
#include "platform/Exception.h"

namespace disc {
namespace {

// An empty field means nothing was chosen and keeps the proposal, so a user cannot blank a
// proposed text this way.
void Overlay(CdTextEntry& entry, const CdTextFields& chosen) {
  if (!chosen.Title.empty()) entry.Title = chosen.Title;
  if (!chosen.Performer.empty()) entry.Performer = chosen.Performer;
}

// What the export does not write yet; empty when it writes everything.
std::string Unwritten(const DiscTitleChoice& title) {
  if (title.GainDb != 0) return "eine eigene Verstärkung";
  return "";
}

}  // namespace

ExportRequest ExportRequestOf(const DiscChoices& disc, const std::string& folder,
                              const CdTextProposal& proposed) {
  ExportRequest request;
  request.Folder = folder;
  request.pause = disc.DefaultPause;
  request.MatchLoudness = disc.MatchLoudness;
  request.TargetLufs = disc.TargetLufs;
  request.CdText = ChosenCdText(disc, proposed);
  for (std::size_t i = 0; i < disc.Titles.size(); ++i) {
    const DiscTitleChoice& title = disc.Titles[i];
    if (const std::string unwritten = Unwritten(title); !unwritten.empty()) {
      throw Exception("Titel " + std::to_string(i + 1) + " („" + ShownText(title.Source.Path, 200) +
                      "“) verlangt " + unwritten + "; das kann der Export noch nicht schreiben");
    }
    // Paths is filled in the order of disc.Titles, so entry i of Paths and of Titles belong
    // together.
    request.Paths.push_back(title.Source.Path);
  }
  request.Titles = disc.Titles;
  request.Catalogue = disc.Catalogue;
  return request;
}

CdTextProposal ChosenCdText(const DiscChoices& disc, const CdTextProposal& proposed) {
  CdTextProposal text = proposed;
  // Gives one entry a title whatever the proposal held: surplus entries are dropped and missing
  // ones start empty. The loop below indexes Tracks by title and relies on this.
  text.Tracks.resize(disc.Titles.size());
  Overlay(text.Disc, disc.Text);
  for (std::size_t i = 0; i < disc.Titles.size(); ++i) Overlay(text.Tracks[i], disc.Titles[i].Text);
  return text;
}

std::vector<std::string> SourcePaths(const DiscChoices& disc) {
  std::vector<std::string> paths;
  paths.reserve(disc.Titles.size());
  for (const DiscTitleChoice& title : disc.Titles) paths.push_back(title.Source.Path);
  return paths;
}

}  // namespace disc

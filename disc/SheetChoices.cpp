// A sheet's tracks as the disc's titles, each a range of one file.
#include <algorithm>

#include "disc/Checks.h"
#include "disc/SheetRead.h"
#include "disc/Texts.h"
#include "disc/detail/SheetText.h"

namespace disc {
namespace {

using detail::SheetLineError;

// Makes one title per track. Track has to be called for 0, 1, 2 and so on in turn, since each call
// may lengthen the title before it, and the last title needs a Check of its own afterwards. left
// is the caller's list, so notes land there even if a later track throws.
struct ChoiceMaker {
  const SheetDisc& sheet;
  std::vector<SheetLeft>& left;
  DiscChoices disc;

  void Track(std::size_t t) {
    const SheetTrack& track = sheet.Tracks[t];
    std::vector<SheetPiece> pieces = track.Pieces;
    std::int64_t silence = 0;
    // A piece without a path is silence. What stands at the front becomes the title's pause; what
    // stands at the end is only noted in left.
    while (!pieces.empty() && pieces.front().Path.empty()) {
      silence += pieces.front().Frames;
      pieces.erase(pieces.begin());
    }
    std::int64_t after = 0;
    while (!pieces.empty() && pieces.back().Path.empty()) {
      after += pieces.back().Frames;
      pieces.pop_back();
    }
    if (after > 0) {
      left.push_back({track.Line, "Stille nach Track " + std::to_string(t + 1) + " (" +
                                      MsfText(after / kFramesPerSector) + ")"});
    }
    // PauseSectors counts whole sectors: 1,176 frames make 2, while 1,000 frames cannot be
    // expressed.
    if (silence % kFramesPerSector != 0) {
      throw SheetLineError{track.Line, "Stille vor dem Track, die keine ganzen Sektoren füllt"};
    }
    if (t == 0 && silence > 0) {
      left.push_back({track.Line, "Stille vor Track 1 über die 2 Sekunden jeder CD hinaus (" +
                                      MsfText(silence / kFramesPerSector) + ")"});
    }
    // Runs of one file that meet are one range (a TOC file may write a
    // pregap and the rest of a track as two).
    for (std::size_t i = 1; i < pieces.size();) {
      // For example, frames 0 to 587 and 588 to 1,587 of one file become First 0, Frames 1,588. i
      // stays put after a merge, so that a third run can join too.
      if (pieces[i].Path == pieces[i - 1].Path &&
          pieces[i].First == pieces[i - 1].First + pieces[i - 1].Frames) {
        pieces[i - 1].Frames += pieces[i].Frames;
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    // The previous title's file may open this track: its range grows by that.
    std::int64_t tail = 0;
    if (pieces.size() == 2 && !disc.Titles.empty()) {
      TitleSource& before = disc.Titles.back().Source;
      // If the title before covers First 0, Frames 10,000 and this piece starts at 10,000 with 588
      // frames, that title grows to 10,588 and its last 588 become this track's pregap.
      if (pieces[0].Path == before.Path && pieces[0].First == before.First + before.Frames) {
        tail = pieces[0].Frames;
        before.Frames += tail;
        disc.Titles.back().NextPregapFrames = tail;
        pieces.erase(pieces.begin());
      }
    }
    // whipper's hidden first track, a file of its own before track 1's
    // INDEX 01: a title holds one file, so the hidden track is left out.
    std::int64_t hidden = 0;
    // Only a first piece that ends no later than INDEX 01 counts as hidden. The silence has
    // already been cut from pieces but not from Pregap, hence the subtraction.
    if (t == 0 && pieces.size() == 2 && pieces[0].Frames <= track.Pregap - silence) {
      hidden = pieces[0].Frames;
      const std::string& path = pieces[0].Path;
      left.push_back({track.Line, "die versteckte Audio vor Track 1 in einer eigenen Datei („" +
                                      ShownText(path.substr(path.rfind('/') + 1), 80) + "“, " +
                                      MsfText(hidden / kFramesPerSector) +
                                      "): sie kann nur in der Datei von Track 1 liegen"});
      pieces.erase(pieces.begin());
    }
    // Also catches a track of silence alone, which has no piece left by now.
    if (pieces.size() != 1) {
      throw SheetLineError{track.Line, "Track " + std::to_string(t + 1) +
                                           " setzt sich aus Stücken zusammen, die ein Titel "
                                           "nicht tragen kann (mehrere Dateien oder Stille darin)"};
    }
    DiscTitleChoice title;
    title.Source = {pieces[0].Path, pieces[0].First, pieces[0].Frames};
    title.Text = track.Text;
    title.PauseSectors = t == 0 ? std::nullopt : std::optional(silence / kFramesPerSector);
    // What is left of the pregap lies in the title's own range. A Pregap of 88,200 frames with
    // 44,100 of silence leaves 44,100, and an index of 588,000 becomes 632,100 from the title's
    // start.
    title.PregapFrames = std::max<std::int64_t>(0, track.Pregap - silence - tail - hidden);
    if (track.Pregap < silence + tail + hidden) {
      throw SheetLineError{track.Line, "INDEX 01 liegt vor dem Ende der Lücke"};
    }
    for (const std::int64_t index : track.Indexes)
      title.Indexes.push_back(title.PregapFrames + index);
    title.PreEmphasis = track.PreEmphasis;
    try {
      title.Isrc = IsrcOf(track.Isrc);
    } catch (const Refused& refused) {
      left.push_back({track.Line, "ISRC „" + track.Isrc + "“: " + refused.what()});
    }
    // From here on the previous title can no longer grow, so its final range can be checked.
    if (!disc.Titles.empty()) Check(disc.Titles.size() - 1);
    disc.Titles.push_back(std::move(title));
  }

  // A title once it is whole (the next may have grown it).
  void Check(std::size_t index) {
    const DiscTitleChoice& title = disc.Titles[index];
    try {
      CheckTitleChoice(title, static_cast<std::uint32_t>(kCdRate), title.Source.Frames);
    } catch (const Refused& refused) {
      // index serves both lists, as a track either adds exactly one title or throws.
      throw SheetLineError{sheet.Tracks[index].Line, refused.what()};
    }
  }
};

}  // namespace

DiscChoices SheetChoices(const SheetDisc& sheet, const std::string& sheetPath,
                         std::vector<SheetLeft>& left) {
  left = sheet.Left;
  ChoiceMaker maker{sheet, left, {}};
  try {
    for (std::size_t t = 0; t < sheet.Tracks.size(); ++t) maker.Track(t);
    if (!maker.disc.Titles.empty()) maker.Check(maker.disc.Titles.size() - 1);
  } catch (const SheetLineError& error) {
    detail::RefuseSheet(sheet.Kind, sheetPath, error);
  }
  maker.disc.Text = sheet.Text;
  try {
    maker.disc.Catalogue = CatalogueOf(sheet.Catalog);
  } catch (const Refused& refused) {
    left.push_back({sheet.CatalogLine, "Katalognummer „" + sheet.Catalog + "“: " + refused.what()});
  }
  // The notes arrive out of order, the catalogue's last of all though its line may come early; a
  // stable sort keeps notes of one line in the order they were made.
  std::stable_sort(left.begin(), left.end(),
                   [](const SheetLeft& a, const SheetLeft& b) { return a.Line < b.Line; });
  return std::move(maker.disc);
}

}  // namespace disc

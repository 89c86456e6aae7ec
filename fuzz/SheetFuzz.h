#pragma once
// What the CUE and TOC fuzzers share: the first input byte picks where the
// sheet lies, files are "found" with a length drawn from their name (one
// ending in "m" is missing), and a reading either refuses naming the sheet
// and a line or gives a disc within the limits the disc model relies on.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "disc/Layout.h"
#include "disc/SheetRead.h"
#include "fuzz/FuzzCheck.h"
#include "platform/Exception.h"

namespace fuzz {

inline disc::SheetFileFacts FakeFile(const std::string& path) {
  if (path.empty() || path.back() == 'm') return {std::nullopt, "nicht gefunden"};
  unsigned sum = 0;
  for (const char c : path) sum = sum * 31 + static_cast<unsigned char>(c);
  return {std::int64_t{sum % 600 + 1} * 588 * 10 + sum % 588, {}};
}

inline bool IsUtf8Text(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4)) return false;
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

template <typename Parse>
int CheckSheet(const std::uint8_t* data, std::size_t size, const char* word, Parse parse) {
  if (size == 0) return 0;
  static const char* const kSheets[] = {"/m/cds/x.sheet", "/x.sheet", "rel/x.sheet"};
  const std::string sheet = kSheets[data[0] % 3];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  disc::SheetDisc read;
  try {
    read = parse(bytes, sheet, disc::SheetFileLookup(&FakeFile));
  } catch (const Exception& refused) {
    FUZZ_CHECK(refused.Message().starts_with(std::string(word) + ' ' + sheet + ", Zeile "));
    return 0;
  }
  const std::string folder = sheet.front() == '/' ? sheet.substr(0, sheet.rfind('/') + 1) : "";
  FUZZ_CHECK(!read.Tracks.empty() && read.Tracks.size() <= disc::kMaxTracks);
  FUZZ_CHECK(read.Catalog.empty() || read.Catalog.size() == 13);
  for (const disc::SheetTrack& track : read.Tracks) {
    std::int64_t frames = 0;
    for (const disc::SheetPiece& piece : track.Pieces) {
      FUZZ_CHECK(piece.Frames > 0 && piece.First >= 0);
      if (!piece.Path.empty()) {
        FUZZ_CHECK(piece.Path.front() == '/' && piece.Path.find("/../") == std::string::npos);
        FUZZ_CHECK(folder.empty() || piece.Path.starts_with(folder));
        FUZZ_CHECK(piece.First + piece.Frames <= *FakeFile(piece.Path).Frames);
      }
      frames += piece.Frames;
    }
    FUZZ_CHECK(frames > 0 && track.Pregap >= 0 && track.Pregap <= frames);
    std::int64_t last = 0;
    for (const std::int64_t index : track.Indexes) {
      FUZZ_CHECK(index > last && track.Pregap + index < frames);
      last = index;
    }
    FUZZ_CHECK(IsUtf8Text(track.Text.Title) && IsUtf8Text(track.Text.Performer));
  }
  FUZZ_CHECK(IsUtf8Text(read.Text.Title));
  // As the disc's titles: refused naming a line, or one title a track, each
  // a range of a file the sheet names, its pregaps inside it.
  std::vector<disc::SheetLeft> left;
  disc::DiscChoices choices;
  try {
    choices = disc::SheetChoices(read, sheet, left);
  } catch (const Exception& refused) {
    FUZZ_CHECK(refused.Message().starts_with(std::string(word) + ' ' + sheet + ", Zeile "));
    return 0;
  }
  FUZZ_CHECK(choices.Titles.size() == read.Tracks.size());
  FUZZ_CHECK(left.size() >= read.Left.size());
  for (const disc::DiscTitleChoice& title : choices.Titles) {
    FUZZ_CHECK(title.Source.Frames > 0 && title.Source.First >= 0);
    FUZZ_CHECK(title.Source.First + title.Source.Frames <= *FakeFile(title.Source.Path).Frames);
    FUZZ_CHECK(title.PregapFrames + title.NextPregapFrames <= title.Source.Frames);
  }
  return 0;
}

}  // namespace fuzz

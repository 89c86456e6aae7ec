// CD-TEXT as libcdio hands it over: from a drive's packs or an image's
// sheet, in UTF-8 where libcdio knew the block's character set.
#include <cdio/cdtext.h>

#include <algorithm>

#include "disc/detail/Export.h"
#include "verify/detail/DiscReader.h"

namespace verify::detail {
namespace {

std::string Field(const cdtext_t* text, cdtext_field_t field, int track) {
  const char* value = cdtext_get_const(text, field, static_cast<track_t>(track));
  if (value == nullptr) return {};
  const std::string bytes(value);
  // A block libcdio could not convert keeps its bytes: Latin-1 is what
  // CD-TEXT declares most.
  return disc::detail::IsUtf8(bytes) ? bytes : disc::detail::Utf8Of(bytes);
}

disc::CdTextEntry EntryOf(const cdtext_t* text, int track) {
  return {Field(text, CDTEXT_FIELD_TITLE, track), Field(text, CDTEXT_FIELD_PERFORMER, track)};
}

}  // namespace

disc::CdTextProposal CdTextOf(const cdtext_t* text, int firstTrack, int tracks) {
  disc::CdTextProposal out;
  if (text == nullptr) return out;
  out.Disc = EntryOf(text, 0);
  for (int i = 0; i < tracks && firstTrack + i <= 99; ++i)
    out.Tracks.push_back(EntryOf(text, firstTrack + i));
  out.Tracks.resize(static_cast<std::size_t>(std::max(tracks, 0)));
  return out;
}

}  // namespace verify::detail

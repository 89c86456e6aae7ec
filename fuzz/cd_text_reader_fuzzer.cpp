// Arbitrary bytes as the CD-TEXT packs a drive returns (READ TOC format 5),
// parsed by libcdio and handed over by our reader. The first byte gives the
// first track's number and the track count. Checked: one entry per track
// asked for, and every text valid UTF-8 whatever character set the packs
// claim.
#include <cdio/cdtext.h>
#include <cdio/logging.h>

#include <cstdint>
#include <vector>

#include "disc/detail/Export.h"
#include "fuzz/FuzzCheck.h"
#include "verify/detail/DiscReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // libcdio's warnings on broken packs would drown the log.
  static const bool quiet = [] {
    return cdio_log_set_handler([](cdio_log_level_t, const char*) {}), true;
  }();
  (void)quiet;
  const int first = 1 + (data[0] & 0x0F);
  const int tracks = data[0] >> 4;
  std::vector<std::uint8_t> packs(data + 1, data + size);
  cdtext_t* text = cdtext_init();
  if (cdtext_data_init(text, packs.data(), packs.size()) == 0) {
    const disc::CdTextProposal read = verify::detail::CdTextOf(text, first, tracks);
    FUZZ_CHECK(read.Tracks.size() == static_cast<std::size_t>(tracks));
    FUZZ_CHECK(disc::detail::IsUtf8(read.Disc.Title) && disc::detail::IsUtf8(read.Disc.Performer));
    for (const disc::CdTextEntry& e : read.Tracks)
      FUZZ_CHECK(disc::detail::IsUtf8(e.Title) && disc::detail::IsUtf8(e.Performer));
  }
  cdtext_destroy(text);
  return 0;
}

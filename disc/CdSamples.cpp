/*
 * Delivers a range of converted frames by starting the converter near it and copying the part of
 * each block that overlaps. The buffer is silent beforehand, so whatever the title doesn't cover
 * needs no further step.
 */
#include "disc/CdSamples.h"

#include <algorithm>

#include "disc/detail/Convert.h"

namespace disc {

std::string ReadCdFrames(const std::string& path, const SourceFormat& format, std::int64_t first,
                         std::int64_t count, std::vector<std::int16_t>& out) {
  first = std::max<std::int64_t>(first, 0);
  count = std::max<std::int64_t>(count, 0);
  // Sized before anything can fail, so out holds count frames of silence even when an error is
  // returned.
  out.assign(static_cast<std::size_t>(count) * 2, 0);
  std::string error;
  const detail::SndFile file = detail::OpenSource(path, format, error);
  if (!file) return error;
  detail::Converter converter(file.get(), format);
  if (error = converter.Start(first); !error.empty()) return "Titel „" + path + "“: " + error;
  // The converter may start a little early: what comes before first is passed over.
  const std::int64_t end = std::min(first + count, CdFramesOf(format));
  std::vector<std::int16_t> block;
  std::int64_t clipped = 0;
  for (std::int64_t at = converter.Position(); at < end;) {
    const std::int64_t n = converter.Next(block, clipped);
    if (n == 0) break;
    // With first 1000, at 900 and n 300, block frames 100 to 299 land at the start of out.
    const std::int64_t from = std::max(at, first);
    const std::int64_t to = std::min(at + n, end);
    if (from < to) {
      std::copy(block.begin() + (from - at) * 2, block.begin() + (to - at) * 2,
                out.begin() + (from - first) * 2);
    }
    at += n;
  }
  return {};
}

}  // namespace disc

#pragma once
// A stretch of a title as the CD will hold it, to be heard before the
// export. Plain data in and out, no Qt; any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "disc/Export.h"

namespace disc {

// Frames [first, first + count) of the title at path (as ProbeSource found
// it) as 44,100 Hz 16-bit stereo samples, interleaved, into out: CD audio
// as it stands, anything else converted as the export's copy is (without a
// loudness gain). Frames past the title's CD length (CdFramesOf) are
// silence. Empty, or why it failed in German. Raises only for lack of memory.
std::string ReadCdFrames(const std::string& path, const SourceFormat& format, std::int64_t first,
                         std::int64_t count, std::vector<std::int16_t>& out);

}  // namespace disc

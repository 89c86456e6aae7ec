#pragma once
// Guards libcdio 2.1's TOC parser, which divides by zero on a track
// without a mode it knows.
#include <string>

namespace verify::detail {

// False for a file named *.toc that libcdio must not be given: a NUL byte
// in it, or a TRACK without a known mode. True for everything else.
bool TocFileLibcdioCanTake(const std::string& path);

}  // namespace verify::detail

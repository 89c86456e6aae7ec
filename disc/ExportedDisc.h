#pragma once
// What an export puts on the disc, without writing anything: each title's
// samples as the CD holds them, read in order, and the CD-TEXT as it is
// burnt. The read-back comparison takes its expectation from here. No Qt;
// any thread, one object per thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "disc/Export.h"

namespace disc {

// A title's 44,100 Hz 16-bit stereo frames from its first on, converted as
// the export's copy is (without a loudness gain); past its CD length
// (CdFramesOf) silence.
class CdFrameStream {
 public:
  CdFrameStream();
  ~CdFrameStream();
  CdFrameStream(const CdFrameStream&) = delete;
  CdFrameStream& operator=(const CdFrameStream&) = delete;

  // Empty, or why the title cannot be read (German, naming it).
  std::string Open(const std::string& path, const SourceFormat& format);
  // The next count frames, interleaved, into out (2 * count samples).
  // Empty, or why reading failed; raises only for lack of memory.
  std::string Read(std::int64_t count, std::int16_t* out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The CD-TEXT an export of request burns onto a disc of `titles` tracks:
// nullopt when it burns none (not wanted, nothing to say, or too long),
// else every text as Latin-1 makes it, back in UTF-8.
struct BurntCdText {
  std::optional<CdTextProposal> Text;
  CdTextCheck Check;  // of the text asked for; Fits false: left out for its length
};
BurntCdText CdTextBurnt(const ExportRequest& request, std::size_t titles);

}  // namespace disc

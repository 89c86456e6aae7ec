#pragma once
// A disc as libcdio sees it, a drive or an image: its table of contents,
// catalogue number, ISRCs and CD-TEXT, and its audio sector by sector
// through paranoia. One thread at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "disc/Export.h"

typedef struct _CdIo CdIo_t;
typedef struct cdtext_s cdtext_t;

namespace verify::detail {

struct DiscToc {
  std::vector<std::int64_t> Starts;  // LSN of each track's index 1
  std::vector<bool> Audio;           // per track
  std::vector<std::string> Isrcs;    // per track; empty when none
  std::int64_t LeadOut = 0;          // LSN
  std::string Catalogue;             // empty when none
};

// The texts of the first language block; a track's entry for each of
// tracks tracks from firstTrack. Invalid UTF-8 is taken for Latin-1.
disc::CdTextProposal CdTextOf(const cdtext_t* text, int firstTrack, int tracks);
// Whether a catalogue number or ISRC says anything (not empty, not all zeros).
bool Meaningful(const std::string& code);

class DiscReader {
 public:
  DiscReader();
  ~DiscReader();
  DiscReader(const DiscReader&) = delete;
  DiscReader& operator=(const DiscReader&) = delete;

  // Empty, or why it cannot be read (German).
  std::string Open(const std::string& deviceOrImage);
  const DiscToc& Toc() const { return toc_; }
  std::optional<disc::CdTextProposal> CdText() const;

  // The sector lsn, 588 stereo frames, into out (1176 samples). Empty, or
  // the reader's words on why it failed (out then holds silence).
  std::string Read(std::int64_t lsn, std::int16_t* out);

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
  DiscToc toc_;
  std::int64_t next_ = -1;  // the sector paranoia reads next
};

}  // namespace verify::detail

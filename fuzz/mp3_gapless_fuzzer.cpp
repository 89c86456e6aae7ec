// The start of an MP3 file as any bytes: the ID3v2 tags are passed over as
// the reader of the gapless tag is handed them, and what it finds must be a
// delay and padding of 12 bits each, never both 0.
#include <cstdint>

#include "disc/detail/Mp3Gapless.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint64_t tags = disc::detail::Id3v2Size(data, size);
  FUZZ_CHECK(tags == 0 || tags >= 10);
  const std::size_t skip = tags < size ? static_cast<std::size_t>(tags) : size;
  const disc::detail::Mp3Gapless found = disc::detail::ReadMp3Gapless(data + skip, size - skip);
  FUZZ_CHECK(found.Delay >= 0 && found.Delay < 4096 && found.Padding >= 0 && found.Padding < 4096);
  FUZZ_CHECK(found.Found == (found.Delay != 0 || found.Padding != 0));
  return 0;
}

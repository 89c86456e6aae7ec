// Arbitrary bytes as a file name: the window's text of it comes back as the
// same bytes, holds no surrogate but whole pairs and the kept bytes
// U+DC80..U+DCFF, and reads back as itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/PathText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string text = platform::PathUtf16(bytes);
  FUZZ_CHECK(platform::PathBytes(text) == bytes);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      FUZZ_CHECK(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF);
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      FUZZ_CHECK(c >= 0xDC80 && c <= 0xDCFF);
    }
  }
  FUZZ_CHECK(platform::PathUtf16(platform::PathBytes(text)) == text);
  return 0;
}

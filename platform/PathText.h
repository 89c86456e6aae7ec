#pragma once
// File names as text. A Linux path is bytes, mostly but not always UTF-8 (a
// Latin-1 name from an old FAT disk or archive: "caf\xE9.wav"); the window
// holds paths as UTF-16. A byte that is no part of valid UTF-8 is carried
// as the lone low surrogate U+DC80..U+DCFF (Python's "surrogateescape"), so
// that every path comes back byte for byte, a UTF-8 path reads as it always
// did, and Qt shows a kept byte as the replacement character. Any thread.
#include <string>
#include <string_view>

namespace platform {

// "caf\xE9" gives u"caf\xDCE9"; "café" in UTF-8 gives u"café".
std::u16string PathUtf16(std::string_view bytes);
// The bytes again. A lone surrogate that carries no byte (none comes from
// PathUtf16) is written as U+FFFD.
std::string PathBytes(std::u16string_view text);

}  // namespace platform

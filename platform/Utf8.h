#pragma once
// One code point as UTF-8, appended: the one encoder the path texts and the
// sheets' charsets share. Any thread.
#include <string>

namespace platform {

// c at most U+10FFFF; surrogates are written as they come (callers that
// read UTF-16 pair them first).
void AppendUtf8(std::string& out, char32_t c);

}  // namespace platform

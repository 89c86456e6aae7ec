#pragma once
// The options the program answers without a window or a display.
#include <cstdio>
#include <optional>

namespace sonelka {

// --help and --version print their text to `out` and give the exit code (0,
// or 1 when the text could not be written); the first of them counts. Every
// other argument (files, Qt's own options) is left to the program: nothing
// then. Arguments after "--" are no options.
std::optional<int> AnswerInfoOptions(int argc, const char* const* argv, std::FILE* out);

}  // namespace sonelka

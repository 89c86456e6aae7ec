#pragma once
// The program's command line: the options answered without a window or a
// display, the files to add at the start, and unknown options refused.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace sonelka {

// --help and --version print their text to `out` and give the exit code (0,
// or 1 when the text could not be written); the first of them counts. Every
// other argument (files, Qt's own options) is left to the program: nothing
// then. Arguments after "--" are no options.
std::optional<int> AnswerInfoOptions(int argc, const char* const* argv, std::FILE* out);

// The index of the "--" that ends the options, or argc. Qt is given only the
// arguments before it, so that a file after it keeps its name even where
// that name is one of Qt's options.
int OptionsEnd(int argc, const char* const* argv);

struct ProgramArguments {
  std::vector<std::string> Files;  // in order, their bytes as given
  std::string Unknown;             // the first unknown option; "" when none
};
// Reads the arguments before "--" once QApplication has taken the options it
// knows out of them (it removes those from argv), the program's name not
// among them, and those after "--". Before it, an argument that begins with
// "-" is an option ("-" alone is a file); after it, every argument is a file.
ProgramArguments ReadArguments(const std::vector<std::string>& beforeEnd,
                               const std::vector<std::string>& afterEnd);

// Tells `err` that an option is unknown and where help is; gives exit code 2,
// as command-line programs do for a usage error.
int RefuseOption(const std::string& option, std::FILE* err);

}  // namespace sonelka

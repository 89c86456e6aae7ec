#pragma once
// The command lines that hand a disc to a burner, as argument lists for a
// process started without a shell (no word of them is ever re-read).
//
//   cdrdao scanbus
//   cdrdao simulate|write --device DEV --eject disc.toc
//   k3b --audiocd FILE...                (k3b(1): "Create a new audio CD
//                                         project and add all given files")
//   brasero --audio FILE...              (brasero --help: "Open an audio
//                                         project adding the URIs given on
//                                         the command line")
//   xfburn --audio-composition FILE...   (xfburn(1): "--audio-composition
//                                         [[FILE]...]")
// Plain data in, plain data out; any thread.
#include <string>
#include <vector>

namespace burn {

struct Command {
  std::string Program;
  std::vector<std::string> Arguments;
};

Command ScanbusCommand();

enum class Mode { Simulate, Write };
// Raises std::invalid_argument for an empty device or a toc path that is
// not absolute. eject false leaves the disc in the drive, to be read back.
Command CdrdaoCommand(Mode mode, const std::string& device, const std::string& tocPath,
                      bool eject = true);

// The burning programs offered where cdrdao is missing, in the order tried.
struct Fallback {
  std::string Program;  // looked for on PATH
  std::string Name;     // as the user knows it
  std::string Package;  // Debian's
};
const std::vector<Fallback>& Fallbacks();

// The fallback started as an audio CD project with the files in order.
// Raises std::invalid_argument for a relative path: a name beginning with
// "-" would be read as an option.
Command FallbackCommand(const Fallback& fallback, const std::vector<std::string>& files);

}  // namespace burn

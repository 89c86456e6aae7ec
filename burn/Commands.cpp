/*
 * Builds each command as a program name plus separate arguments and checks the paths before
 * returning it. Bad input raises, so no half-built command reaches the caller. Fallbacks() and
 * AudioProjectOption belong together: a program added to the list without an option there makes
 * FallbackCommand raise.
 */
#include "burn/Commands.h"

#include <stdexcept>

namespace burn {

namespace {

// The option that opens an audio CD project, by program.
const char* AudioProjectOption(const std::string& program) {
  if (program == "k3b") return "--audiocd";
  if (program == "brasero") return "--audio";
  if (program == "xfburn") return "--audio-composition";
  throw std::invalid_argument("unknown burning program: " + program);
}

}  // namespace

Command ScanbusCommand() { return {"cdrdao", {"scanbus"}}; }

Command CdrdaoCommand(Mode mode, const std::string& device, const std::string& tocPath,
                      bool eject) {
  // The leading slash also keeps the toc path from being read as an option.
  if (device.empty() || !tocPath.starts_with('/')) {
    throw std::invalid_argument("cdrdao needs a device and the toc file's absolute path");
  }
  Command command{"cdrdao", {mode == Mode::Simulate ? "simulate" : "write", "--device", device}};
  if (eject) command.Arguments.push_back("--eject");
  command.Arguments.push_back(tocPath);
  return command;
}

const std::vector<Fallback>& Fallbacks() {
  static const std::vector<Fallback> fallbacks{
      {"k3b", "K3b", "k3b"},
      {"brasero", "Brasero", "brasero"},
      {"xfburn", "Xfburn", "xfburn"},
  };
  return fallbacks;
}

// The order of files is kept, as it becomes the order of the arguments. An empty list gives the
// bare option.
Command FallbackCommand(const Fallback& fallback, const std::vector<std::string>& files) {
  Command command{fallback.Program, {AudioProjectOption(fallback.Program)}};
  for (const std::string& file : files) {
    if (!file.starts_with('/')) throw std::invalid_argument("not an absolute path: " + file);
    command.Arguments.push_back(file);
  }
  return command;
}

}  // namespace burn

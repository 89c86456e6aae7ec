#pragma once
// "sonelka --verify DEVICE_OR_IMAGE INPUT...": reads a burnt CD (a drive
// such as /dev/sr0, or a BIN/CUE, TOC or NRG image) and compares it with
// the disc the inputs make, as --export would write it. INPUT as for
// --export.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace sonelka {

struct VerifyCommand {
  std::string Source;  // the drive or the image
  std::vector<std::string> Inputs;
  std::string Unknown;  // the first unknown option; "" when none
};

// The command when the arguments ask for one: "--verify" before any "--",
// the drive or image right after it, the rest as for --export. nullopt
// without "--verify".
std::optional<VerifyCommand> VerifyCommandOf(int argc, const char* const* argv);

// Compares, printing the report to `out` and why it could not compare to
// `err`. Exit code 0 when the disc holds what the inputs lay out; 1 when it
// does not or could not be read; 2 for a command without a drive or an
// input, or with an unknown option.
int RunVerifyCommand(const VerifyCommand& command, std::FILE* out, std::FILE* err);

}  // namespace sonelka

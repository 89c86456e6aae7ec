#pragma once
// "sonelka --export FOLDER INPUT...": the export of Ctrl+E without a window
// or a display. INPUT: WAV files, playlists (.m3u8, .m3u) and projects
// (.sonelka), their titles one after another; the disc's own choices (pause,
// CD-TEXT, loudness) come from the first project. The CD-TEXT is proposed
// from the titles' tags as the dialog proposes it, with what a project says
// put over it.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "disc/Export.h"

namespace sonelka {

struct ExportCommand {
  std::string Folder;
  std::vector<std::string> Inputs;
  std::string Unknown;  // the first unknown option; "" when none
};

// The command when the arguments ask for one: "--export" before any "--",
// the folder right after it; the other arguments are inputs, options as
// for the window (one before "--" that begins with "-" is unknown). nullopt
// without "--export".
std::optional<ExportCommand> ExportCommandOf(int argc, const char* const* argv);

// The export the inputs ask for, into folder, as the command makes it;
// nullopt when they name no title or a file that cannot be read (told on
// err). Raises Exception for a project or a choice that cannot be read.
std::optional<disc::ExportRequest> RequestOfInputs(const std::vector<std::string>& inputs,
                                                   const std::string& folder, std::FILE* err);

// Exports, printing to `out` what was written and the notes, to `err` why
// it failed. Exit code 0 when the disc is exported and fits an 80-minute
// blank; 1 when it could not be exported or does not fit; 2 for a command
// without a folder or an input, or with an unknown option.
int RunExportCommand(const ExportCommand& command, std::FILE* out, std::FILE* err);

// The report as the dialog shows it and the command prints it.
std::string ExportReportText(const disc::ExportReport& report, const std::string& folder);

}  // namespace sonelka

#include "app/ExportCommand.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>

#include "app/CommandLine.h"
#include "app/ExportProgress.h"
#include "disc/ChoicesExport.h"
#include "disc/FileCheck.h"
#include "disc/M3u.h"
#include "disc/Project.h"
#include "disc/SheetRead.h"
#include "platform/Exception.h"

namespace sonelka {
namespace {

// What the user runs with the files: cdrdao's own command.
constexpr const char* kCdrdaoHint =
    "Brennen mit cdrdao in diesem Ordner: cdrdao write --device GERÄT --eject disc.toc";

// name is a copy that is lowered in place, so "A.M3U8" matches ".m3u8"; suffix itself has to be
// lower case. The cast through unsigned char matters for bytes above 127, since tolower is
// undefined for negative values.
bool EndsWith(std::string name, std::string_view suffix) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.ends_with(suffix);
}

// A relative path is taken against the working directory; the file need not exist.
std::string Absolute(const std::string& path) {
  return std::filesystem::absolute(std::filesystem::path(path)).string();
}

void Print(std::FILE* to, const std::string& text) {
  std::fputs(text.c_str(), to);
  std::fputc('\n', to);
}

// The disc the inputs make, titles in their order, the disc's own choices
// from the first project or sheet; lines a playlist skipped are told on err.
disc::DiscChoices Gather(const std::vector<std::string>& inputs, std::FILE* err) {
  disc::DiscChoices disc;
  bool projectSeen = false;
  for (const std::string& input : inputs) {
    std::vector<disc::DiscTitleChoice> titles;
    if (EndsWith(input, ".sonelka")) {
      disc::DiscChoices project = disc::ReadProject(input);
      titles = std::move(project.Titles);
      if (!projectSeen) {
        project.Titles = std::move(disc.Titles);
        disc = std::move(project);
        projectSeen = true;
      }
    } else if (disc::SheetKindOf(input)) {
      // A sheet is a disc, as a project is.
      std::vector<disc::SheetLeft> left;
      disc::DiscChoices sheet = disc::ReadSheetChoices(input, left);
      if (const std::string text = disc::SheetLeftText(input, left); !text.empty()) {
        Print(err, "sonelka: " + text);
      }
      titles = std::move(sheet.Titles);
      if (!projectSeen) {
        sheet.Titles = std::move(disc.Titles);
        disc = std::move(sheet);
        projectSeen = true;
      }
    } else if (EndsWith(input, ".m3u8") || EndsWith(input, ".m3u")) {
      const disc::M3uList list = disc::ReadM3u(input);
      if (const std::string skipped = disc::SkippedText(list.Skipped); !skipped.empty()) {
        Print(err, "sonelka: " + skipped);
      }
      for (const std::string& path : list.Paths) titles.push_back({{path, 0, 0}, {}, 0, {}});
    } else {
      titles.push_back({{Absolute(input), 0, 0}, {}, 0, {}});
    }
    disc.Titles.insert(disc.Titles.end(), titles.begin(), titles.end());
  }
  return disc;
}

int Export(const ExportCommand& command, std::FILE* out, std::FILE* err) {
  const std::optional<disc::ExportRequest> request =
      RequestOfInputs(command.Inputs, command.Folder, err);
  // RequestOfInputs has already told err why, so no further message is needed.
  if (!request) return 1;
  const disc::ExportReport report = ExportSafely(*request, {});
  if (!report.Ok) {
    Print(err, "sonelka: " + ExportReportText(report, command.Folder));
    // On failure ExportReportText returns the error alone, so the notes are printed here; on
    // success they are already part of its text.
    for (const std::string& note : report.Notes) Print(err, note);
    return 1;
  }
  Print(out, ExportReportText(report, command.Folder));
  // A disc that is too long is still exported and reported on out; only the exit code tells the
  // difference.
  return report.Sectors > disc::kDisc80Sectors ? 1 : 0;
}

}  // namespace

std::optional<disc::ExportRequest> RequestOfInputs(const std::vector<std::string>& inputs,
                                                   const std::string& folder, std::FILE* err) {
  const disc::DiscChoices disc = Gather(inputs, err);
  const std::vector<std::string> paths = disc::SourcePaths(disc);
  if (paths.empty()) {
    Print(err, "sonelka: die Eingaben nennen keinen Titel: es gibt nichts zu exportieren");
    return std::nullopt;
  }
  const disc::FileCheck check = disc::CheckFiles(paths);
  if (!check.Rest.empty()) {
    Print(err, "sonelka: " + disc::UnreadableText(check.Rest));
    return std::nullopt;
  }
  return disc::ExportRequestOf(disc, folder, disc::ProposeCdText(paths, ""));
}

std::optional<ExportCommand> ExportCommandOf(int argc, const char* const* argv) {
  const int end = OptionsEnd(argc, argv);
  // The search stops before "--", so a later "--export" counts as a file name.
  const auto at = std::find_if(argv + 1, argv + end,
                               [](const char* arg) { return std::string_view(arg) == "--export"; });
  if (at == argv + end) return std::nullopt;
  const int folder = static_cast<int>(at - argv) + 1;
  ExportCommand command;
  // When "--export" is the last option, folder equals end and Folder stays empty, which
  // RunExportCommand refuses with 2. For "sonelka --export out a.wav" end is 4, at points to 1,
  // folder is 2 and a.wav remains as input.
  if (folder < end) command.Folder = argv[folder];
  std::vector<std::string> options;
  for (int i = 1; i < end; ++i) {
    // The folder is left out by its position, so it is not tested for a leading dash.
    if (argv + i != at && i != folder) options.push_back(argv[i]);
  }
  std::vector<std::string> files;
  // Starts behind the "--"; without one, end is argc and the loop does not run.
  for (int i = end + 1; i < argc; ++i) files.push_back(argv[i]);
  const ProgramArguments arguments = ReadArguments(options, files);
  command.Inputs = arguments.Files;
  command.Unknown = arguments.Unknown;
  return command;
}

int RunExportCommand(const ExportCommand& command, std::FILE* out, std::FILE* err) {
  // An unknown option is refused before the missing folder or inputs are looked at, so only one
  // usage message appears.
  if (!command.Unknown.empty()) return RefuseOption(command.Unknown, err);
  if (command.Folder.empty() || command.Inputs.empty()) {
    Print(err,
          "sonelka: --export braucht einen Ordner und mindestens eine Datei\n"
          "„sonelka --help“ liefert weitere Informationen.");
    return 2;
  }
  // Reading a playlist or project and building the request can throw; such an error becomes a line
  // on err and exit code 1, not the 2 of a wrong call.
  try {
    return Export(command, out, err);
  } catch (const std::exception& e) {
    Print(err, std::string("sonelka: ") + e.what());
    return 1;
  }
}

std::string ExportReportText(const disc::ExportReport& report, const std::string& folder) {
  if (!report.Ok) return report.Error;
  // Without disc.cue where no CUE sheet can hold the disc; a note says why.
  std::string text = "Die CD ist exportiert nach " + folder +
                     (report.CuePath.empty() ? ":\ndisc.toc und disc.m3u8"
                                             : ":\ndisc.toc, disc.cue und disc.m3u8");
  if (!report.Copies.empty()) {
    text += ", " + std::to_string(report.Copies.size()) +
            (report.Copies.size() == 1 ? " CD-fertige Kopie" : " CD-fertige Kopien") +
            " im Unterordner „cd“";
  }
  text += ".\n" + std::string(kCdrdaoHint);
  for (const std::string& note : report.Notes) text += "\n\n" + note;
  return text;
}

}  // namespace sonelka

/*
 * Runs a disc comparison from the command line: VerifyCommandOf turns the arguments into a
 * VerifyCommand, and RunVerifyCommand refuses an incomplete one before Verify lays out the
 * expected disc and compares the source with it. The report goes to out, also for a disc that
 * differs, while progress and errors go to err.
 */
#include "app/VerifyCommand.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "app/CommandLine.h"
#include "app/ExportCommand.h"
#include "verify/Verify.h"

namespace sonelka {
namespace {

void Print(std::FILE* to, const std::string& text) {
  std::fputs(text.c_str(), to);
  std::fputc('\n', to);
}

int Verify(const VerifyCommand& command, std::FILE* out, std::FILE* err) {
  const std::optional<disc::ExportRequest> request = RequestOfInputs(command.Inputs, "", err);
  if (!request) return 1;
  const verify::ExpectedDisc expected = verify::ExpectedDiscOf(*request);
  // Reading a drive takes minutes: a terminal is told how far it got.
  const bool shown = ::isatty(::fileno(err)) == 1;
  // No percentage is -1, so 0 % is printed too.
  int lastPercent = -1;
  const auto progress = [&](double fraction) {
    // Truncated, so 0.429 shows as 42; the line is rewritten only when the whole number changes,
    // however often progress is called.
    const int percent = static_cast<int>(fraction * 100);
    if (shown && percent != lastPercent) {
      std::fprintf(err, "\rsonelka: prüfe … %d %%", percent);
      std::fflush(err);
      lastPercent = percent;
    }
    return true;
  };
  const verify::VerifyReport report = verify::VerifyDisc(command.Source, expected, progress);
  // Back to the line's start and erase it, so that what follows does not begin behind the
  // percentage.
  if (shown) std::fputs("\r\033[K", err);
  if (!report.Error.empty()) {
    Print(err, "sonelka: " + verify::SummaryText(report));
    return 1;
  }
  Print(out, verify::ReportText(report));
  return report.Passed() ? 0 : 1;
}

}  // namespace

std::optional<VerifyCommand> VerifyCommandOf(int argc, const char* const* argv) {
  const int end = OptionsEnd(argc, argv);
  const auto at = std::find_if(argv + 1, argv + end,
                               [](const char* arg) { return std::string_view(arg) == "--verify"; });
  if (at == argv + end) return std::nullopt;
  // The same shape as --export: one value, then the inputs.
  std::vector<const char*> asExport(argv, argv + argc);
  // Replaced in a copy and at the same index, so the value and the inputs keep their places and
  // argv stays as it was.
  asExport[static_cast<std::size_t>(at - argv)] = "--export";
  const std::optional<ExportCommand> parsed = ExportCommandOf(argc, asExport.data());
  return VerifyCommand{parsed->Folder, parsed->Inputs, parsed->Unknown};
}

int RunVerifyCommand(const VerifyCommand& command, std::FILE* out, std::FILE* err) {
  if (!command.Unknown.empty()) return RefuseOption(command.Unknown, err);
  if (command.Source.empty() || command.Inputs.empty()) {
    Print(err,
          "sonelka: --verify braucht ein Laufwerk oder CD-Abbild und mindestens eine Datei\n"
          "„sonelka --help“ liefert weitere Informationen.");
    return 2;
  }
  try {
    return Verify(command, out, err);
  } catch (const std::exception& e) {
    Print(err, std::string("sonelka: ") + e.what());
    return 1;
  }
}

}  // namespace sonelka

/*
 * Reads the command line in stages. AnswerInfoOptions looks through the raw arguments for help and
 * version, OptionsEnd finds where the options stop, and ReadArguments sorts what is left into
 * files and a first unknown option, which RefuseOption reports. The functions keep no state and do
 * not end the program; they hand exit codes to the caller. The first two start at argv[1], past
 * the program's name, while ReadArguments expects lists without it.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "sonelka/Version.h"

namespace sonelka {
namespace {

std::string HelpText() {
  return "Aufruf: sonelka [--help | --version] [--] [DATEI...]\n"
         "       sonelka --export ORDNER [--] EINGABE...\n"
         "       sonelka --verify LAUFWERK_ODER_ABBILD [--] EINGABE...\n"
         "Spielt die WAV-Titel einer Audio-CD vor dem Brennen ab.\n"
         "\n"
         "  DATEI      WAV-Dateien (auch FLAC, Ogg, Opus, MP3, AIFF) und\n"
         "             Abspiellisten (.m3u8, .m3u), die beim Start der Reihe nach\n"
         "             in die Abspielliste kommen; ein Projekt\n"
         "             (.sonelka) oder eine CUE- oder TOC-Datei (.cue, .toc) öffnet\n"
         "             wie „Projekt öffnen…“ (Strg+Umschalt+O), die anderen\n"
         "             Dateien kommen nach seinen Titeln dazu\n"
         "  --export ORDNER\n"
         "             exportiert die CD ohne Fenster nach ORDNER, wie „Für das\n"
         "             Brennen exportieren…“ (Strg+E): EINGABE sind WAV-Dateien\n"
         "             (auch FLAC, Ogg, Opus, MP3, AIFF), Abspiellisten, Projekte\n"
         "             (.sonelka), CUE- und TOC-Dateien.\n"
         "             Ende 0: exportiert;\n"
         "             1: nicht exportiert, oder die CD passt auf keinen\n"
         "             80-Minuten-Rohling; 2: falscher Aufruf\n"
         "  --verify LAUFWERK_ODER_ABBILD\n"
         "             liest die gebrannte CD (etwa /dev/sr0, oder ein Abbild: .cue,\n"
         "             .toc, .nrg) und vergleicht sie Sample für Sample mit der CD,\n"
         "             die --export aus EINGABE schreibt. Ende 0: gleich;\n"
         "             1: verschieden oder nicht lesbar; 2: falscher Aufruf\n"
         "  --help     diese Hilfe zeigen und beenden\n"
         "  --version  die Version zeigen und beenden\n"
         "  --         beendet die Optionen: was folgt, sind Dateien, auch wenn ihr\n"
         "             Name mit - beginnt (sonelka -- -b.wav)\n"
         "Dazu gelten die Optionen von Qt (etwa -style STIL, -platform NAME).\n"
         "\n"
         "Den zuletzt gezeigten Ordner merkt sich Sonelka in QEL_PLAY.INI: neben dem\n"
         "Programm, wenn dessen Ordner beschreibbar ist, sonst in\n"
         "$XDG_CONFIG_HOME/sonelka/ (ohne XDG_CONFIG_HOME in ~/.config/sonelka/).\n";
}

std::string VersionText() { return "Sonelka " + std::string(build_info::kVersion) + "\n"; }

// Flushes as well as writes: stdio may keep the text in its buffer, and a full disk then shows
// itself first at the flush. Either failure gives 1.
int Print(const std::string& text, std::FILE* out) {
  const bool written = std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0;
  return written ? 0 : 1;
}

}  // namespace

std::optional<int> AnswerInfoOptions(int argc, const char* const* argv, std::FILE* out) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Stops here so that a file may be called --help: "sonelka -- --help" gets no answer from this
    // function.
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") return Print(HelpText(), out);
    if (arg == "--version") return Print(VersionText(), out);
  }
  return std::nullopt;
}

int OptionsEnd(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--") return i;
  // Without a "--" the whole argv lies before the end; a negative argc counts as 0. For "sonelka
  // a.wav -- -b.wav" the loop has already returned 2.
  return std::max(argc, 0);
}

ProgramArguments ReadArguments(const std::vector<std::string>& beforeEnd,
                               const std::vector<std::string>& afterEnd) {
  ProgramArguments arguments;
  for (const std::string& argument : beforeEnd) {
    // The size is tested first, so an empty argument counts as a file like "-" alone. From "-x
    // a.wav -y", Files gets a.wav, Unknown keeps -x, and -y is dropped.
    if (argument.size() < 2 || argument[0] != '-') {
      arguments.Files.push_back(argument);
    } else if (arguments.Unknown.empty()) {
      arguments.Unknown = argument;
    }
  }
  arguments.Files.insert(arguments.Files.end(), afterEnd.begin(), afterEnd.end());
  return arguments;
}

int RefuseOption(const std::string& option, std::FILE* err) {
  // Print's result is ignored: even when the message cannot be written the code stays 2, which the
  // help text gives for a wrong call.
  Print("sonelka: unbekannte Option „" + option +
            "“\n„sonelka --help“ liefert weitere Informationen.\n",
        err);
  return 2;
}

}  // namespace sonelka

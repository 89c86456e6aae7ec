/*
 * Builds the whole text of a project in memory and then swaps it in for the file. ProjectText
 * writes the header, the disc's own entries and one block per title, each opened by its "file"
 * line because the reader ties a title's entries to the last such line. A path that cannot be
 * stored throws while the text is being built, before the file is touched.
 */
#include <charconv>

#include "disc/Project.h"
#include "disc/Texts.h"
#include "disc/detail/Errors.h"
#include "disc/detail/M3uPaths.h"
#include "disc/detail/ProjectText.h"
#include "platform/AtomicFile.h"
#include "platform/Exception.h"

namespace disc {
namespace {

Exception ProjectWriteError(const std::string& projectPath, const std::string& reason) {
  return Exception("Projekt " + projectPath + " kann nicht gespeichert werden: " + reason);
}

// Shortest text that reads back as the same double.
std::string NumberText(double value) {
  // 32 characters are enough: the longest shortest form of a double, such as
  // "-2.2250738585072014e-308", takes 24. to_chars ignores the locale, so the decimal point is
  // never a comma.
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : "0";
}

// The reader splits at the first space, so key must hold none while value may. value comes
// unescaped; escaping it earlier would do it twice.
void AppendLine(std::string& out, const char* key, std::string_view value) {
  out += key;
  out += ' ';
  out += detail::EscapedValue(value);
  out += '\n';
}

void AppendCdText(std::string& out, const CdTextFields& text, const std::string& prefix) {
  for (const detail::CdTextKey& key : detail::kCdTextKeys) {
    const std::string& value = text.*key.field;
    if (!value.empty()) AppendLine(out, (prefix + key.name).c_str(), value);
  }
}

// Relative to the project's folder for a file below it, else absolute.
std::string WrittenPath(const std::string& projectPath, const std::string& folder,
                        const std::string& path) {
  if (path.empty()) throw ProjectWriteError(projectPath, "ein Titel hat keinen Pfad");
  if (path.find('\0') != std::string::npos) {
    throw ProjectWriteError(projectPath,
                            "der Pfad „" + ShownText(path, 200) + "“ enthält ein Nullzeichen");
  }
  const std::string full = detail::AbsolutePath(path);
  // What is left must not read as absolute ("//x" below "/").
  if (full.size() > folder.size() && full.compare(0, folder.size(), folder) == 0 &&
      full[folder.size()] != '/') {
    // With folder "/m/a/", "/m/a/x.wav" becomes "x.wav", while "/m/b/x.wav" is kept whole.
    return full.substr(folder.size());
  }
  return full;
}

void AppendTitle(std::string& out, const std::string& projectPath, const std::string& folder,
                 const DiscTitleChoice& title) {
  AppendLine(out, "file", WrittenPath(projectPath, folder, title.Source.Path));
  if (title.Source.First != 0 || title.Source.Frames != 0) {
    AppendLine(out, "range",
               std::to_string(title.Source.First) + ' ' + std::to_string(title.Source.Frames));
  }
  // Tests whether a pause is set, not its value: 0 is written as "pause-before 0", since an unset
  // one means the disc's default pause.
  if (title.PauseSectors) AppendLine(out, "pause-before", std::to_string(*title.PauseSectors));
  if (title.GainDb != 0) AppendLine(out, "gain", NumberText(title.GainDb));
  if (title.PregapFrames != 0) AppendLine(out, "pregap", std::to_string(title.PregapFrames));
  if (title.NextPregapFrames != 0)
    AppendLine(out, "next-pregap", std::to_string(title.NextPregapFrames));
  // One line each, in stored order; the reader refuses a point that is not above the one before
  // it.
  for (const std::int64_t index : title.Indexes) AppendLine(out, "index", std::to_string(index));
  if (!title.Isrc.empty()) AppendLine(out, "isrc", title.Isrc);
  if (title.PreEmphasis) AppendLine(out, "pre-emphasis", "on");
  AppendCdText(out, title.Text, "");
}

}  // namespace

std::string ProjectText(const std::string& projectPath, const DiscChoices& disc) {
  const std::string folder = detail::ListFolder(projectPath);
  std::string out = std::string(detail::kProjectHeader) + ' ' + std::to_string(kProjectVersion) +
                    "\n# docs/project-format.md beschreibt dieses Format.\n";
  AppendLine(out, "pause", disc.DefaultPause == Pause::None ? "none" : "2s");
  std::string loudness = "off";
  // Three states in one word: "off", "median" for matching without a target, or the target's
  // figure. SetLoudness in the reader expects these spellings.
  if (disc.MatchLoudness) loudness = disc.TargetLufs ? NumberText(*disc.TargetLufs) : "median";
  AppendLine(out, "loudness", loudness);
  if (!disc.Catalogue.empty()) AppendLine(out, "catalogue", disc.Catalogue);
  AppendCdText(out, disc.Text, "disc-");
  for (const DiscTitleChoice& title : disc.Titles) {
    out += '\n';
    AppendTitle(out, projectPath, folder, title);
  }
  return out;
}

void WriteProject(const std::string& projectPath, const DiscChoices& disc) {
  const std::string text = ProjectText(projectPath, disc);
  if (const int error = platform::ReplaceFile(projectPath, text); error != 0) {
    throw ProjectWriteError(projectPath, detail::ErrnoText(error));
  }
}

}  // namespace disc

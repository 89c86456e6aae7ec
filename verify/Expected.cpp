/*
 * Builds the reference a burnt disc is compared with, out of the same request the export takes.
 * With loudness matching, the export first runs into a private folder and its files become the
 * sources; otherwise the request's own paths serve. Each source is probed and laid out by its
 * choice, then all titles together give the layout.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "disc/ExportedDisc.h"
#include "disc/Texts.h"
#include "disc/TitleRange.h"
#include "platform/Exception.h"
#include "verify/Verify.h"

namespace verify {
namespace {

// Removed with all it holds when the last holder lets go.
std::shared_ptr<const std::string> PrivateFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string path =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/sonelka-verify-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so path names the real folder
  // afterwards.
  if (::mkdtemp(path.data()) == nullptr) {
    throw Exception("Kein temporärer Ordner für die angeglichenen Titel: " +
                    std::string(std::strerror(errno)));
  }
  // The error_code overload keeps a failed removal from throwing out of the deleter.
  return {new std::string(path), [](const std::string* folder) {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
            delete folder;
          }};
}

}  // namespace

ExpectedDisc ExpectedDiscOf(const disc::ExportRequest& request) {
  ExpectedDisc expected;
  std::vector<std::string> sources = request.Paths;
  if (request.MatchLoudness) {
    // Held by expected before the export runs, so an exception further down also removes the
    // folder.
    expected.CopyFolder = PrivateFolder();
    disc::ExportRequest exported = request;
    exported.Folder = *expected.CopyFolder;
    const disc::ExportReport report = disc::ExportDisc(exported);
    if (!report.Ok) throw Exception(report.Error);
    sources = report.Files;
  }
  std::vector<disc::DiscTitle> titles;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // Normalised because ExpectedStream compares these paths as text to tell whether two titles
    // share a file.
    const std::string absolute = std::filesystem::absolute(sources[i]).lexically_normal().string();
    const std::optional<disc::SourceFormat> format = disc::ProbeSource(absolute);
    if (!format) {
      throw Exception("Titel „" + disc::ShownText(absolute, 300) +
                      "“ lässt sich nicht als Audiodatei lesen");
    }
    // As the export lays each title out: its range, pause, pregaps and
    // index points (a gained copy is the whole file too).
    const disc::DiscTitleChoice choice =
        i < request.Titles.size() ? request.Titles[i] : disc::DiscTitleChoice{};
    disc::DiscTitle title;
    disc::LayOutChoice(format->Rate, format->Frames, choice, title);
    titles.push_back(title);
    const disc::CdRange range = disc::CdRangeOf(choice.Source, format->Rate, format->Frames);
    expected.Titles.push_back({absolute, *format, range.First});
    expected.Isrcs.push_back(choice.Isrc);
  }
  expected.Layout = disc::LayOut(titles, request.pause);
  expected.Catalogue = request.Catalogue;
  expected.CdText = disc::CdTextBurnt(request, titles.size()).Text;
  return expected;
}

}  // namespace verify

/*
 * Turns an export request into the disc a comparison expects. The sources are the request's own
 * paths or, with loudness matching, the files a real export writes into a temporary folder. Each
 * source is probed for its format; the lengths in CD frames give the layout, and the CD-TEXT
 * follows from the request and the title count.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "disc/ExportedDisc.h"
#include "disc/Texts.h"
#include "platform/Exception.h"
#include "verify/Verify.h"

namespace verify {
namespace {

// Removed with all it holds when the last holder lets go.
std::shared_ptr<const std::string> PrivateFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string path =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/sonelka-verify-XXXXXX";
  // mkdtemp writes the real name over the six X in place, so path holds the folder's name
  // afterwards.
  if (::mkdtemp(path.data()) == nullptr) {
    throw Exception("Kein temporärer Ordner für die angeglichenen Titel: " +
                    std::string(std::strerror(errno)));
  }
  return {new std::string(path), [](const std::string* folder) {
            // Errors go into an error code because an exception must not leave a deleter.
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
    // Held by expected before the export runs, so a throw further down removes the folder too.
    expected.CopyFolder = PrivateFolder();
    disc::ExportRequest exported = request;
    exported.Folder = *expected.CopyFolder;
    const disc::ExportReport report = disc::ExportDisc(exported);
    if (!report.Ok) throw Exception(report.Error);
    sources = report.Files;
  }
  std::vector<disc::DiscTitle> titles;
  for (const std::string& path : sources) {
    const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    const std::optional<disc::SourceFormat> format = disc::ProbeSource(absolute);
    if (!format) {
      throw Exception("Titel „" + disc::ShownText(absolute, 300) +
                      "“ lässt sich nicht als Audiodatei lesen");
    }
    expected.Titles.push_back({absolute, *format});
    titles.push_back({disc::TitleKind::CdAudio, disc::CdFramesOf(*format), {}});
  }
  expected.Layout = disc::LayOut(titles, request.pause);
  expected.CdText = disc::CdTextBurnt(request, titles.size()).Text;
  return expected;
}

}  // namespace verify

#include <filesystem>

#include "disc/ExportedDisc.h"
#include "disc/Texts.h"
#include "platform/Exception.h"
#include "verify/Verify.h"

namespace verify {

ExpectedDisc ExpectedDiscOf(const disc::ExportRequest& request) {
  if (request.MatchLoudness) {
    throw Exception(
        "Eine CD mit angeglichener Lautheit lässt sich noch nicht prüfen: die Verstärkung jedes "
        "Titels legt erst der Export fest");
  }
  ExpectedDisc expected;
  std::vector<disc::DiscTitle> titles;
  for (const std::string& path : request.Paths) {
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

// The first byte picks where the project lies; the rest are its bytes.
// Reading either refuses with a message naming the project and a line, or
// gives choices within the limits the export relies on (absolute paths
// without NUL, ranges, pauses, gains and targets in range), and what it
// gives is written and read back unchanged.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "disc/Checks.h"
#include "disc/Project.h"
#include "fuzz/FuzzCheck.h"
#include "platform/Exception.h"

namespace {

const char* const kProjects[] = {"/m/cds/x.sonelka", "/top.sonelka", "relative/x.sonelka"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string project = kProjects[data[0] % 3];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  disc::DiscChoices disc;
  try {
    disc = disc::ParseProject(bytes, project);
  } catch (const Exception& refused) {
    FUZZ_CHECK(refused.Message().starts_with("Projekt " + project + ", Zeile "));
    return 0;
  }
  for (const disc::DiscTitleChoice& title : disc.Titles) {
    FUZZ_CHECK(!title.Source.Path.empty() && title.Source.Path.front() == '/');
    FUZZ_CHECK(title.Source.Path.find('\0') == std::string::npos);
    FUZZ_CHECK(title.Source.First >= 0 && title.Source.Frames >= 0);
    FUZZ_CHECK(!title.PauseSectors ||
               (*title.PauseSectors >= 0 && *title.PauseSectors <= disc::kMaxPauseSectors));
    FUZZ_CHECK(std::isfinite(title.GainDb) && std::fabs(title.GainDb) <= disc::kMaxGainDb);
    FUZZ_CHECK(title.PregapFrames >= 0 && title.NextPregapFrames >= 0);
    FUZZ_CHECK(std::is_sorted(title.Indexes.begin(), title.Indexes.end()));
    FUZZ_CHECK(title.Isrc.empty() || disc::IsrcOf(title.Isrc) == title.Isrc);
  }
  FUZZ_CHECK(disc.Catalogue.empty() || disc::CatalogueOf(disc.Catalogue) == disc.Catalogue);
  FUZZ_CHECK(!disc.TargetLufs || disc.MatchLoudness);
  const disc::DiscChoices again = disc::ParseProject(disc::ProjectText(project, disc), project);
  FUZZ_CHECK(again == disc);
  return 0;
}

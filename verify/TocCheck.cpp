// A cdrdao TOC file looked at before libcdio parses it.
#include "verify/detail/TocCheck.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace verify::detail {
namespace {

constexpr std::array<std::string_view, 9> kTrackModes = {
    "AUDIO",       "MODE0",       "MODE1",          "MODE1_RAW", "MODE2",
    "MODE2_FORM1", "MODE2_FORM2", "MODE2_FORM_MIX", "MODE2_RAW"};

bool EndsWithToc(const std::string& path) {
  if (path.size() < 4) return false;
  std::string suffix = path.substr(path.size() - 4);
  std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return suffix == ".toc";
}

bool KnownMode(const std::string& mode) {
  return std::find(kTrackModes.begin(), kTrackModes.end(), mode) != kTrackModes.end();
}

}  // namespace

bool TocFileLibcdioCanTake(const std::string& path) {
  if (!EndsWithToc(path)) return true;
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;  // libcdio says itself that it cannot open it
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // libcdio 2.1 reads lines as C strings: a NUL cuts a line short and can
  // leave a track without its mode, whose sector size of 0 it then divides
  // by. No TOC file holds a NUL.
  if (text.find('\0') != std::string::npos) return false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    line = line.substr(0, line.find("//"));
    std::istringstream words(line);
    std::string keyword, mode;
    words >> keyword;
    if (keyword != "TRACK") continue;
    if (!(words >> mode) || !KnownMode(mode)) return false;
  }
  return true;
}

}  // namespace verify::detail

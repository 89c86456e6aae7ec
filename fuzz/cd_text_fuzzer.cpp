// Arbitrary file bytes as a title: the CD-TEXT proposed from its tags
// (TagLib's RIFF INFO and ID3v2 reading), the format libsndfile reports,
// and the sheets written with that text. The first byte picks whether the
// bytes follow a valid RIFF/WAVE start (so the chunk walk is reached at
// once) and which text goes into the sheets. Checked: every text comes out
// Latin-1 without control characters, the sheets' strings stay closed on
// their line, and the format is one the export can lay out.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "disc/Export.h"
#include "disc/detail/Export.h"
#include "fuzz/FuzzCheck.h"

namespace {

std::string FilePath() {
  const char* tmp = std::getenv("TMPDIR");
  static const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") +
                                  "/sonelka-cd-text-fuzz-" + std::to_string(::getpid()) +
                                  "/07 Fuzz.wav";
  return path;
}

void RemoveFile() {
  const std::string path = FilePath();
  ::unlink(path.c_str());
  ::rmdir(path.substr(0, path.rfind('/')).c_str());
}

void CheckLatin1(const std::string& utf8) {
  const std::string latin1 = disc::detail::Latin1Of(utf8);
  for (const char byte : latin1) {
    const auto c = static_cast<unsigned char>(byte);
    FUZZ_CHECK(c >= 0x20 && !(c >= 0x7F && c < 0xA0));
  }
  FUZZ_CHECK(disc::detail::Latin1Of(disc::detail::Utf8Of(latin1)) == latin1);
}

// Outside its strings a sheet line has no quote; inside, a quote is escaped
// (TOC) or absent (CUE), so every line holds none or two delimiting quotes.
void CheckSheet(const std::string& sheet, bool toc) {
  std::size_t start = 0;
  while (start < sheet.size()) {
    const std::size_t end = sheet.find('\n', start);
    FUZZ_CHECK(end != std::string::npos);
    int quotes = 0;
    for (std::size_t i = start; i < end; ++i) {
      const auto c = static_cast<unsigned char>(sheet[i]);
      FUZZ_CHECK(c >= 0x20 && c != 0x7F);
      if (sheet[i] == '"' && !(toc && i > start && sheet[i - 1] == '\\')) ++quotes;
      FUZZ_CHECK(!(toc && sheet[i] == '\\' && i + 1 < end && sheet[i + 1] == '\\'));
    }
    FUZZ_CHECK(quotes == 0 || quotes == 2);
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const bool made = [] {
    const std::string path = FilePath();
    std::atexit(RemoveFile);
    return ::mkdir(path.substr(0, path.rfind('/')).c_str(), 0700) == 0 || errno == EEXIST;
  }();
  FUZZ_CHECK(made);
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    if (data[0] & 1) {
      // RIFF, size, WAVE, and a CD-audio fmt chunk; the body brings the rest.
      static const char kStart[] =
          "RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xAC\0\0\x10\xB1\x02\0\x04\0\x10\0";
      std::string start(kStart, sizeof kStart - 1);
      const auto riff = static_cast<std::uint32_t>(start.size() - 8 + body.size());
      for (int i = 0; i < 4; ++i) start[4 + i] = static_cast<char>(riff >> (8 * i));
      out << start;
    }
    out << body;
  }

  disc::CdTextProposal proposal = disc::ProposeCdText({FilePath()}, "");
  FUZZ_CHECK(proposal.Tracks.size() == 1);
  FUZZ_CHECK(!proposal.Tracks[0].Title.empty());
  if (data[0] & 2) proposal.Disc.Title = std::string(body.substr(0, 400));
  for (const disc::CdTextEntry* e : {&proposal.Disc, &proposal.Tracks[0]}) {
    CheckLatin1(e->Title);
    CheckLatin1(e->Performer);
  }
  const disc::CdTextCheck check = disc::CheckCdText(proposal);
  FUZZ_CHECK(check.Packs >= 1 && check.Fits == (check.Packs <= disc::detail::kMaxCdTextPacks));

  const disc::CdTextProposal latin1 = disc::detail::Latin1Proposal(proposal);
  const disc::DiscLayout layout =
      disc::LayOut({{disc::TitleKind::CdAudio, 5 * disc::kCdRate, {}}}, disc::Pause::None);
  const std::vector<disc::detail::SheetFile> files = {{"a\\b\xC3\xA4.wav", 5 * disc::kCdRate}};
  CheckSheet(disc::detail::TocText(layout, files, &latin1), true);
  CheckSheet(disc::detail::CueText(layout, files, &latin1), false);

  if (const std::optional<disc::SourceFormat> format = disc::ProbeSource(FilePath())) {
    FUZZ_CHECK(format->Rate > 0 && format->Channels > 0);
    FUZZ_CHECK(format->Frames >= 0 && format->Frames <= disc::kMaxTitleFrames);
    FUZZ_CHECK(disc::CdFramesOf(*format) >= 0);
    FUZZ_CHECK(format->CdAudio == disc::ConversionText(*format).empty());
  }
  return 0;
}

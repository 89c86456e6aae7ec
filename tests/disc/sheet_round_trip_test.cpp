// A sheet opened and exported again is the same disc: cdrdao shows every
// track start, pregap and index point of the new disc.toc where it shows
// them for the sheet (or, where cdrdao refuses the sheet, for a TOC file of
// the same disc written by hand), and writes the same samples.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "disc/ChoicesExport.h"
#include "disc/Export.h"
#include "disc/ExportFixture.h"
#include "disc/SheetRead.h"

namespace disc {
namespace {

constexpr std::int64_t kSecond = 75 * 588;

// Per track as `cdrdao show-toc` prints it: pregap, start and index points,
// in sectors.
struct TocTrack {
  long Pregap = 0;
  long Start = 0;
  std::vector<long> Indexes;
  bool PreEmphasis = false;
  std::string Isrc;
  bool operator==(const TocTrack&) const = default;
};

void PrintTo(const TocTrack& track, std::ostream* out) {
  *out << "{pregap " << track.Pregap << ", start " << track.Start << ", indexes";
  for (const long index : track.Indexes) *out << ' ' << index;
  *out << (track.PreEmphasis ? ", pre" : "") << ", isrc " << track.Isrc << "}";
}

}  // namespace

void PrintTo(const DiscTitleChoice& title, std::ostream* out) {
  *out << "{" << title.Source.Path << " " << title.Source.First << "+" << title.Source.Frames
       << ", pause " << (title.PauseSectors ? std::to_string(*title.PauseSectors) : "-")
       << ", pregap " << title.PregapFrames << ", next " << title.NextPregapFrames << ", indexes";
  for (const std::int64_t index : title.Indexes) *out << ' ' << index;
  *out << ", isrc " << title.Isrc << (title.PreEmphasis ? ", pre" : "") << "}";
}

namespace {

std::vector<TocTrack> TocOf(const std::string& text) {
  std::vector<TocTrack> tracks;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    const auto sectors = [&] { return std::stol(line.substr(line.find('(') + 1)); };
    if (word == "TRACK") {
      tracks.emplace_back();
    } else if (tracks.empty()) {
      continue;
    } else if (word == "PREGAP") {
      tracks.back().Pregap = sectors();
    } else if (word == "START") {
      tracks.back().Start = sectors();
    } else if (word == "INDEX") {
      tracks.back().Indexes.push_back(sectors());
    } else if (word == "PRE-EMPHASIS") {
      tracks.back().PreEmphasis = true;
    } else if (word == "ISRC") {  // "ISRC DE A12 24 00001"
      for (std::string part; words >> part;) tracks.back().Isrc += part;
    }
  }
  return tracks;
}

class SheetRoundTripTest : public disctest::TempFolderTest {
 protected:
  void Wav(const std::string& name, std::int64_t frames, int seed) {
    disctest::WriteCdWav(Path(name), disctest::Pattern(frames, seed));
  }
  std::vector<TocTrack> Shown(const std::string& sheet) const {
    const disctest::Ran shown = disctest::RunTool({"cdrdao", "show-toc", sheet}, dir_);
    EXPECT_EQ(shown.Status, 0) << sheet << ":\n" << shown.Out;
    return TocOf(shown.Out);
  }
  // Opens the sheet as the disc and exports it beside it, where the sheet
  // written names the files relative to itself and so opens again.
  void OpenAndExport(const std::string& sheet) {
    std::vector<SheetLeft> left;
    const DiscChoices disc = ReadSheetChoices(Path(sheet), left);
    EXPECT_TRUE(left.empty()) << SheetLeftText(Path(sheet), left);
    const ExportReport report =
        ExportDisc(ExportRequestOf(disc, dir_, ProposeCdText(SourcePaths(disc), "")));
    ASSERT_TRUE(report.Ok) << report.Error;
    // The TOC file written opens again as the same titles, sound for sound.
    const DiscChoices again = ReadSheetChoices(Path("disc.toc"), left);
    ASSERT_EQ(again.Titles.size(), disc.Titles.size());
    EXPECT_EQ(again.Catalogue, disc.Catalogue);
    for (std::size_t t = 0; t < disc.Titles.size(); ++t) {
      DiscTitleChoice sound = again.Titles[t];
      sound.Text = disc.Titles[t].Text;  // proposed from the names on export
      EXPECT_EQ(sound, disc.Titles[t]) << "Titel " << t + 1;
    }
  }
  // The same disc as reference shows it: tracks, and the samples written.
  void ExpectSameDisc(const std::string& reference) {
    const std::vector<TocTrack> expected = Shown(reference);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Shown("disc.toc"), expected);
    const std::vector<std::int16_t> samples = disctest::ShownData(dir_, reference);
    ASSERT_FALSE(samples.empty());
    EXPECT_TRUE(disctest::ShownData(dir_, "disc.toc") == samples);
  }
};

// An image with its gaps inside it, an index point, codes and the flag.
TEST_F(SheetRoundTripTest, SingleFileImage) {
  Wav("img.wav", 40 * kSecond, 1);
  Store("img.cue",
        "CATALOG 4006381333931\nFILE \"img.wav\" WAVE\n"
        "  TRACK 01 AUDIO\n    ISRC DEA122400001\n    INDEX 01 00:00:00\n    INDEX 02 00:03:10\n"
        "  TRACK 02 AUDIO\n    FLAGS PRE\n    INDEX 00 00:10:00\n    INDEX 01 00:12:40\n"
        "  TRACK 03 AUDIO\n    INDEX 01 00:25:00\n"
        "  TRACK 04 AUDIO\n    INDEX 00 00:30:00\n    INDEX 01 00:31:00\n");
  OpenAndExport("img.cue");
  ExpectSameDisc("img.cue");
  EXPECT_EQ(Shown("disc.toc")[0].Isrc, "DEA122400001");
  EXPECT_THAT(Load("disc.toc"), testing::HasSubstr("CATALOG \"4006381333931\"\n"));
}

// whipper's and cyanrip's style, which cdrdao refuses ("Pregap out of
// range"): the reference is a TOC file of the same disc.
TEST_F(SheetRoundTripTest, FilePerTrackWithTheGapInThePreviousFile) {
  Wav("01.wav", 10 * kSecond, 1);
  Wav("02.wav", 8 * kSecond + 7 * 588, 2);
  Wav("03.wav", 6 * kSecond, 3);
  Store("rip.cue",
        "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
        "  TRACK 02 AUDIO\n    INDEX 00 00:08:30\nFILE \"02.wav\" WAVE\n    INDEX 01 00:00:00\n"
        "  TRACK 03 AUDIO\n    INDEX 00 00:07:00\nFILE \"03.wav\" WAVE\n    INDEX 01 00:00:00\n");
  const disctest::Ran refused = disctest::RunTool({"cdrdao", "show-toc", "rip.cue"}, dir_);
  EXPECT_NE(refused.Status, 0) << "cdrdao reads this sheet now: compare with it";
  Store("same.toc",
        "CD_DA\nTRACK AUDIO\nFILE \"01.wav\" 0 00:08:30\n"
        "TRACK AUDIO\nFILE \"01.wav\" 00:08:30\nSTART\nFILE \"02.wav\" 0 00:07:00\n"
        "TRACK AUDIO\nFILE \"02.wav\" 00:07:00\nSTART\nFILE \"03.wav\" 0\n");
  OpenAndExport("rip.cue");
  ExpectSameDisc("same.toc");
}

// EAC's gaps as silence not in any file, one of them with audio of the
// track before its INDEX 01 too.
TEST_F(SheetRoundTripTest, PregapOfSilence) {
  Wav("01.wav", 10 * kSecond, 1);
  Wav("02.wav", 8 * kSecond, 2);
  Wav("03.wav", 6 * kSecond, 3);
  Store("pregap.cue",
        "FILE \"01.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
        "FILE \"02.wav\" WAVE\n  TRACK 02 AUDIO\n    PREGAP 00:02:00\n    INDEX 01 00:00:00\n"
        "FILE \"03.wav\" WAVE\n  TRACK 03 AUDIO\n    PREGAP 00:01:30\n    INDEX 01 00:00:00\n");
  OpenAndExport("pregap.cue");
  ExpectSameDisc("pregap.cue");
}

}  // namespace
}  // namespace disc

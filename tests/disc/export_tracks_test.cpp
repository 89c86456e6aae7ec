// The export of a disc's own choices, checked with cdrdao: a recording
// split into tracks (ranges of one file), per-track pauses, pregap audio
// of both kinds and a hidden first track, index points, ISRCs,
// pre-emphasis and the catalogue number, each at the exact sector, and the
// samples end to end with nothing inserted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "disc/Export.h"
#include "disc/ExportFixture.h"
#include "disc/TitleRange.h"

namespace disc {
namespace {

using disctest::RunTool;
using ::testing::HasSubstr;

constexpr std::int64_t kTrackSecond = 44100;

// What `cdrdao show-toc` says of each track beyond its start.
struct TrackCodes {
  std::string Isrc;  // "DE A12 24 00001"
  bool PreEmphasis = false;
  std::vector<long> Indexes;  // sectors after the lead-in
};
std::vector<TrackCodes> ShownCodes(const std::string& text) {
  std::vector<TrackCodes> tracks;
  std::size_t at = 0;
  while ((at = text.find("TRACK ", at)) != std::string::npos) {
    const std::size_t next = text.find("TRACK ", at + 1);
    const std::string block = text.substr(at, next == std::string::npos ? next : next - at);
    TrackCodes codes;
    if (const std::size_t k = block.find("ISRC "); k != std::string::npos)
      codes.Isrc = block.substr(k + 5, block.find('\n', k) - k - 5);
    codes.PreEmphasis = block.find("NO PRE-EMPHASIS") == std::string::npos;
    for (std::size_t k = 0; (k = block.find("INDEX ", k)) != std::string::npos; ++k)
      codes.Indexes.push_back(std::stol(block.substr(block.find('(', k) + 1)));
    tracks.push_back(codes);
    at += 6;
  }
  return tracks;
}

class ExportTracksTest : public disctest::ExportFolderTest {
 protected:
  // One title a choice; its Source.Path is the title's.
  ExportRequest Request(const std::vector<DiscTitleChoice>& titles, Pause pause) {
    ExportRequest request;
    for (const DiscTitleChoice& title : titles) request.Paths.push_back(title.Source.Path);
    request.Titles = titles;
    request.pause = pause;
    request.Folder = Path("out");
    request.WithCdText = false;
    return request;
  }
  // The layout the export's choices give, to compare cdrdao with.
  DiscLayout LayoutOf(const ExportRequest& request) const {
    std::vector<DiscTitle> titles;
    for (const DiscTitleChoice& choice : request.Titles) {
      const SourceFormat format = *ProbeSource(choice.Source.Path);
      DiscTitle title;
      LayOutChoice(format.Rate, format.Frames, choice, title);
      titles.push_back(title);
    }
    return LayOut(titles, request.pause);
  }
  std::string Toc(const std::string& sheet) {
    const disctest::Ran shown = RunTool({"cdrdao", "show-toc", sheet}, Path("out"));
    EXPECT_EQ(shown.Status, 0) << shown.Out;
    return shown.Out;
  }
  void ExpectTracksAsLaidOut(const std::string& shown, const DiscLayout& layout) {
    const auto tracks = disctest::ShownToc(shown);
    ASSERT_EQ(tracks.size(), layout.Tracks.size()) << shown;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
      SCOPED_TRACE(t + 1);
      EXPECT_EQ(tracks[t].Start, layout.Tracks[t].Start - kLeadInSectors);
      EXPECT_EQ(tracks[t].Pregap, layout.Tracks[t].Pregap);
    }
  }
  std::vector<std::int16_t> Samples(const std::string& path, std::int64_t first,
                                    std::int64_t frames) {
    const std::vector<std::int16_t>& all = samples_[path];
    const auto end = frames == 0 ? all.end() : all.begin() + (first + frames) * 2;
    return {all.begin() + first * 2, end};
  }
};

// A title, then a minute's recording split at odd samples into three
// gapless tracks after a pause: cdrdao puts every code and index where the
// layout has them, and writes the samples end to end with only the pause
// and the padding of whole sectors between them.
TEST_F(ExportTracksTest, ASplitRecordingIsBurntUnchangedWithItsCodes) {
  const std::string first = Title("eins.wav", 7 * kTrackSecond + 101, 1);
  const std::string live = Title("live.wav", 60 * kTrackSecond + 55, 2);
  std::vector<DiscTitleChoice> titles(4);
  titles[0].Source = {first, 0, 0};
  titles[1].Source = {live, 0, 20 * kTrackSecond + 13};
  titles[1].Isrc = "DEA122400001";
  titles[2].Source = {live, 20 * kTrackSecond + 13, 21 * kTrackSecond + 487};
  titles[2].PauseSectors = 0;
  titles[2].Indexes = {5 * kTrackSecond + 3};
  titles[3].Source = {live, 41 * kTrackSecond + 500, 0};
  titles[3].PauseSectors = 0;
  titles[3].PreEmphasis = true;
  ExportRequest request = Request(titles, Pause::TwoSeconds);
  request.Catalogue = "4006381333931";
  const ExportReport report = ExportDisc(request);
  ASSERT_TRUE(report.Ok) << report.Error;
  EXPECT_TRUE(report.Copies.empty());
  const DiscLayout layout = LayoutOf(request);
  EXPECT_EQ(report.Sectors, layout.TotalSectors);

  const std::string shown = Toc("disc.toc");
  ExpectTracksAsLaidOut(shown, layout);
  EXPECT_THAT(shown, HasSubstr("CATALOG NUMBER: 4006381333931"));
  const std::vector<TrackCodes> codes = ShownCodes(shown);
  ASSERT_EQ(codes.size(), 4u);
  EXPECT_EQ(codes[1].Isrc, "DE A12 24 00001");
  EXPECT_EQ(codes[0].Isrc, "");
  EXPECT_EQ((std::vector<bool>{codes[0].PreEmphasis, codes[1].PreEmphasis, codes[2].PreEmphasis,
                               codes[3].PreEmphasis}),
            (std::vector<bool>{false, false, false, true}));
  // 5 s into a track that opens with the last samples of the one before.
  EXPECT_EQ(codes[2].Indexes, std::vector<long>{layout.Tracks[2].Start - kLeadInSectors +
                                                (5 * kTrackSecond + 3 + 13) / 588});

  const disctest::Ran size = RunTool({"cdrdao", "toc-size", "disc.toc"}, Path("out"));
  EXPECT_THAT(size.Out, HasSubstr("\n" + std::to_string(layout.TotalSectors - 150) + "\n"));
  const disctest::Ran test = RunTool({"cdrdao", "read-test", "disc.toc"}, Path("out"));
  EXPECT_EQ(test.Status, 0) << test.Out;

  std::vector<std::int16_t> expected = samples_[first];
  expected.resize(
      static_cast<std::size_t>(layout.Tracks[1].Start - 150 - layout.Tracks[1].Pregap) * 588 * 2,
      0);
  expected.resize(expected.size() + 150 * 588 * 2, 0);
  expected.insert(expected.end(), samples_[live].begin(), samples_[live].end());
  expected.resize(static_cast<std::size_t>(layout.TotalSectors - 150) * 588 * 2, 0);
  EXPECT_TRUE(disctest::ShownData(Path("out"), "disc.toc") == expected);

  // The CUE sheet names the recording once and carries the same starts.
  ASSERT_FALSE(report.CuePath.empty());
  std::ifstream cue(report.CuePath);
  const std::string cueText((std::istreambuf_iterator<char>(cue)), {});
  // Positions from the start of the recording's FILE; the pause as PREGAP.
  EXPECT_THAT(cueText, HasSubstr("CATALOG 4006381333931\n"));
  EXPECT_THAT(cueText, HasSubstr("live.wav\" WAVE\n  TRACK 02 AUDIO\n    ISRC DEA122400001\n"
                                 "    PREGAP 00:02:00\n    INDEX 01 00:00:00\n"));
  EXPECT_THAT(cueText, HasSubstr("  TRACK 03 AUDIO\n    INDEX 01 00:20:00\n    INDEX 02 00:25:00\n"
                                 "  TRACK 04 AUDIO\n    FLAGS PRE\n    INDEX 01 00:41:00\n"));
  EXPECT_EQ(cueText.find("live.wav"), cueText.rfind("live.wav"));
  std::ifstream list(report.ListPath);
  const std::string listText((std::istreambuf_iterator<char>(list)), {});
  EXPECT_EQ(listText.find("live.wav"), listText.rfind("live.wav"));
}

// The ways a pregap holds audio, as sheets and the editor give them: the
// disc cdrdao reads equals the layout, and where two ways describe the same
// samples, the same disc.
TEST_F(ExportTracksTest, PregapAudioOfEveryKindLandsOnItsSector) {
  const std::string image = Title("image.wav", 50 * kTrackSecond + 300, 3);
  const std::string one = Title("one.wav", 30 * kTrackSecond, 4);
  const std::string two = Title("two.wav", 20 * kTrackSecond + 300, 5);
  DiscTitleChoice imageFirst, imageSecond, ripFirst, ripSecond;
  imageFirst.Source = {image, 0, 28 * kTrackSecond};
  imageSecond.Source = {image, 28 * kTrackSecond, 0};
  imageSecond.PregapFrames = 2 * kTrackSecond;  // INDEX 00 in the image
  imageSecond.PauseSectors = 0;
  ripFirst.Source = {one, 0, 0};
  ripFirst.NextPregapFrames = 2 * kTrackSecond;  // INDEX 00 of track 2 in one.wav
  ripSecond.Source = {two, 0, 0};
  ripSecond.PauseSectors = 0;
  DiscTitleChoice hidden = imageFirst;  // a hidden first track of 10 s
  hidden.PregapFrames = 10 * kTrackSecond;
  DiscTitleChoice silenceThenAudio = imageSecond;
  silenceThenAudio.PauseSectors = 75;
  silenceThenAudio.Indexes = {10 * kTrackSecond};
  const struct {
    const char* name;
    std::vector<DiscTitleChoice> titles;
    std::int64_t pregap2;  // sectors: track 2's pregap on the disc
    const char* cue;       // a piece of disc.cue; null: none written
    bool cdrdaoReadsCue;
  } cases[] = {
      {"INDEX 00 in the image",
       {imageFirst, imageSecond},
       150,
       "  TRACK 02 AUDIO\n    INDEX 00 00:28:00\n    INDEX 01 00:30:00\n",
       true},
      // As rippers write it; cdrdao refuses such a CUE sheet ("Pregap out of range").
      {"INDEX 00 in the previous file",
       {ripFirst, ripSecond},
       150,
       "  TRACK 02 AUDIO\n    INDEX 00 00:28:00\nFILE \"two.wav\" WAVE\n    INDEX 01 00:00:00\n",
       false},
      {"silence, then INDEX 00 in the image", {imageFirst, silenceThenAudio}, 225, nullptr, false},
      {"a hidden first track",
       {hidden, imageSecond},
       150,
       "  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:10:00\n",
       true},
  };
  std::vector<std::vector<disctest::ShownTrack>> shownOf;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExportRequest request = Request(c.titles, Pause::TwoSeconds);
    // The titles' folder, so that the sheets name them relatively; one
    // export after the other into it.
    request.Folder = Path("");
    const ExportReport report = ExportDisc(request);
    ASSERT_TRUE(report.Ok) << report.Error;
    const DiscLayout layout = LayoutOf(request);
    EXPECT_EQ(layout.Tracks[1].Pregap, c.pregap2);
    const disctest::Ran shown = RunTool({"cdrdao", "show-toc", "disc.toc"}, Path(""));
    ExpectTracksAsLaidOut(shown.Out, layout);
    shownOf.push_back(disctest::ShownToc(shown.Out));
    const disctest::Ran test = RunTool({"cdrdao", "read-test", "disc.toc"}, Path(""));
    EXPECT_EQ(test.Status, 0) << test.Out;
    if (c.cue == nullptr) {
      // Nor is the earlier export's left to contradict disc.toc.
      EXPECT_EQ(report.CuePath, "");
      EXPECT_FALSE(std::filesystem::exists(Path("disc.cue")));
      EXPECT_THAT(report.Notes, testing::Contains(HasSubstr("disc.cue nicht geschrieben")));
    } else {
      std::ifstream cue(report.CuePath);
      const std::string cueText((std::istreambuf_iterator<char>(cue)), {});
      EXPECT_THAT(cueText, HasSubstr(c.cue));
      if (c.cdrdaoReadsCue)
        ExpectTracksAsLaidOut(RunTool({"cdrdao", "show-toc", "disc.cue"}, Path("")).Out, layout);
    }
    // Nothing inserted but the silence asked for.
    std::vector<std::int16_t> expected;
    for (const DiscTitleChoice& t : c.titles) {
      if (t.PauseSectors) expected.resize(expected.size() + *t.PauseSectors * 588 * 2, 0);
      const auto piece = Samples(t.Source.Path, t.Source.First, t.Source.Frames);
      expected.insert(expected.end(), piece.begin(), piece.end());
    }
    expected.resize(static_cast<std::size_t>(layout.TotalSectors - 150) * 588 * 2, 0);
    EXPECT_TRUE(disctest::ShownData(Path(""), "disc.toc") == expected);
  }
  ASSERT_EQ(shownOf.size(), 4u);
  EXPECT_EQ(shownOf[0][1].Start, shownOf[1][1].Start);
  EXPECT_EQ(shownOf[0][1].Pregap, shownOf[1][1].Pregap);
  EXPECT_EQ(shownOf[3][0].Pregap, 10 * 75);
}

// A piece out of the middle of a file: the TOC carries it, a CUE sheet
// cannot (its burner plays a file whole), and the export says so.
TEST_F(ExportTracksTest, APieceACueSheetCannotHoldIsNamedAndOnlyTheTocWritten) {
  const std::string long_ = Title("lang.wav", 30 * kTrackSecond, 6);
  std::vector<DiscTitleChoice> titles(1);
  titles[0].Source = {long_, 5 * kTrackSecond, 10 * kTrackSecond};
  const ExportReport report = ExportDisc(Request(titles, Pause::TwoSeconds));
  ASSERT_TRUE(report.Ok) << report.Error;
  EXPECT_EQ(report.CuePath, "");
  EXPECT_FALSE(std::filesystem::exists(Path("out/disc.cue")));
  EXPECT_THAT(report.Notes, testing::Contains(HasSubstr("disc.cue nicht geschrieben: Titel 1")));
  std::vector<std::int16_t> expected = Samples(long_, 5 * kTrackSecond, 10 * kTrackSecond);
  EXPECT_TRUE(disctest::ShownData(Path("out"), "disc.toc") == expected);
}

}  // namespace
}  // namespace disc

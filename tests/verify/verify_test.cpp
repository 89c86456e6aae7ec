// The read-back comparison against disc images the tests write: a clean
// image passes, and each fault a burn can bring is reported exactly.
#include "verify/Verify.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "disc/TempFolder.h"
#include "verify/ImageFixture.h"

namespace {

using verify::Verdict;
using verifytest::Image;
using verifytest::kSector;

// Three titles over four seconds (a CD's shortest track), none ending on a
// sector boundary, so the padding of every track is compared too. Random
// samples: no two places of a title look alike to the offset search.
const std::vector<std::int64_t> kFrames = {4 * 44100 + 100, 4 * 44100 + 300, 4 * 44100 + 17};

class VerifyTest : public disctest::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    for (std::size_t i = 0; i < kFrames.size(); ++i) {
      titles_.push_back(disctest::Pattern(kFrames[i], static_cast<int>(i) + 1));
      request_.Paths.push_back(Path("0" + std::to_string(i + 1) + ".wav"));
      disctest::WriteCdWav(request_.Paths.back(), titles_.back());
    }
    request_.CdText.Disc = {"Grüße aus Köln", "Das Ensemble"};
    request_.CdText.Tracks = {{"Eins", "Anna"}, {"Zwei", "Bernd"}, {"Drei", "Cläre"}};
    image_ = verifytest::ImageOf(titles_);
    image_.DiscTitle = "Grüße aus Köln";
    image_.DiscPerformer = "Das Ensemble";
    image_.Titles = {"Eins", "Zwei", "Drei"};
    image_.Performers = {"Anna", "Bernd", "Cläre"};
  }

  verify::VerifyReport Verify(const std::string& image,
                              const std::function<bool(double)>& progress = {}) {
    return verify::VerifyDisc(image, verify::ExpectedDiscOf(request_), progress);
  }

  std::vector<std::vector<std::int16_t>> titles_;
  disc::ExportRequest request_;
  Image image_;
};

std::vector<Verdict> VerdictsOf(const verify::VerifyReport& report) {
  std::vector<Verdict> out;
  for (const verify::TrackCheck& t : report.Tracks) out.push_back(t.Result);
  return out;
}

TEST_F(VerifyTest, CleanCueImagePasses) {
  const verify::VerifyReport report = Verify(verifytest::WriteCue(dir_, "disc", image_));
  EXPECT_EQ(report.Error, "");
  EXPECT_TRUE(report.Passed()) << verify::ReportText(report);
  EXPECT_EQ(report.Offset, 0);
  EXPECT_EQ(VerdictsOf(report), std::vector<Verdict>(3, Verdict::Identical));
  EXPECT_EQ(verify::ReportText(report),
            "Versatz des Laufwerks: 0 Samples\n"
            "Track 1: identisch\nTrack 2: identisch\nTrack 3: identisch\n"
            "Die CD stimmt: 3 Tracks Sample für Sample gleich, Inhaltsverzeichnis und CD-TEXT wie "
            "erwartet");
}

// cdrdao read-cd's image: big-endian raw data, which paranoia would
// otherwise guess from the sound. libcdio reads no CD-TEXT from a TOC file
// whose LANGUAGE_MAP spans lines, as cdrdao writes it: tested without.
TEST_F(VerifyTest, CleanTocImagePasses) {
  request_.WithCdText = false;
  const verify::VerifyReport report = Verify(verifytest::WriteToc(dir_, "disc", image_));
  EXPECT_TRUE(report.Passed()) << verify::ReportText(report);
  EXPECT_EQ(VerdictsOf(report), std::vector<Verdict>(3, Verdict::Identical));
}

// A 48 kHz 24-bit title is burnt from the export's CD-ready copy: what is
// expected of it must be that copy's samples to the last bit (resampled,
// dithered), also where a gapless track boundary cuts a title.
TEST_F(VerifyTest, GaplessDiscWithAConvertedTitleMatchesTheExportsCopy) {
  disctest::WriteSound(request_.Paths[1], SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 2,
                       disctest::Sine(48000, 4 * 48000 + 77, 2, 440, 0.5));
  request_.pause = disc::Pause::None;
  request_.Folder = Path("export");
  std::filesystem::create_directory(request_.Folder);
  const disc::ExportReport exported = disc::ExportDisc(request_);
  ASSERT_TRUE(exported.Ok) << exported.Error;
  ASSERT_EQ(exported.Copies.size(), 1u);
  titles_[1] = disctest::ReadShorts(exported.Files[1]);
  Image image = verifytest::GaplessImageOf(titles_);
  image.DiscTitle = image_.DiscTitle;
  image.DiscPerformer = image_.DiscPerformer;
  image.Titles = image_.Titles;
  image.Performers = image_.Performers;
  const verify::VerifyReport clean = Verify(verifytest::WriteCue(dir_, "disc", image));
  EXPECT_TRUE(clean.Passed()) << verify::ReportText(clean);

  // One step of the copy's last sample, where it opens track 3.
  image.Samples[titles_[0].size() + titles_[1].size() - 1] += 1;
  const verify::VerifyReport changed = Verify(verifytest::WriteCue(dir_, "disc2", image));
  EXPECT_EQ(VerdictsOf(changed),
            (std::vector<Verdict>{Verdict::Identical, Verdict::Identical, Verdict::Differs}))
      << verify::ReportText(changed);
}

// Loudness matching's gains are the export's to decide: the disc burnt is
// its gained copies, and so is what is expected.
TEST_F(VerifyTest, LoudnessMatchedDiscIsComparedWithTheExportsGainedCopies) {
  for (std::int16_t& s : titles_[1]) s = static_cast<std::int16_t>(s / 16);
  disctest::WriteCdWav(request_.Paths[1], titles_[1]);
  request_.MatchLoudness = true;
  request_.Folder = Path("export");
  std::filesystem::create_directory(request_.Folder);
  const disc::ExportReport exported = disc::ExportDisc(request_);
  ASSERT_TRUE(exported.Ok) << exported.Error;
  ASSERT_FALSE(exported.Copies.empty());
  for (std::size_t i = 0; i < titles_.size(); ++i)
    titles_[i] = disctest::ReadShorts(exported.Files[i]);
  Image image = verifytest::ImageOf(titles_);
  image.DiscTitle = image_.DiscTitle;
  image.DiscPerformer = image_.DiscPerformer;
  image.Titles = image_.Titles;
  image.Performers = image_.Performers;

  request_.Folder.clear();
  std::string copies;
  {
    const verify::ExpectedDisc expected = verify::ExpectedDiscOf(request_);
    ASSERT_NE(expected.CopyFolder, nullptr);
    copies = *expected.CopyFolder;
    const verify::VerifyReport report =
        verify::VerifyDisc(verifytest::WriteCue(dir_, "disc", image), expected);
    EXPECT_TRUE(report.Passed()) << verify::ReportText(report);
  }
  EXPECT_FALSE(std::filesystem::exists(copies));
}

TEST_F(VerifyTest, CancelAndUnreadableSourceAreReportedAsSuch) {
  const std::string image = verifytest::WriteCue(dir_, "disc", image_);
  const verify::VerifyReport cancelled = Verify(image, [](double) { return false; });
  EXPECT_TRUE(cancelled.Cancelled);
  EXPECT_FALSE(cancelled.Passed());
  EXPECT_EQ(verify::SummaryText(cancelled), "Prüfen abgebrochen");

  const verify::VerifyReport missing = Verify(Path("nichts.cue"));
  EXPECT_FALSE(missing.Passed());
  EXPECT_EQ(verify::SummaryText(missing),
            "Die CD ließ sich nicht prüfen: „" + Path("nichts.cue") +
                "“ ist weder ein Laufwerk mit CD noch ein lesbares CD-Abbild");
}

// libcdio 2.1 divides by zero on a TOC track without a mode it knows (a
// NUL byte cuts a line short the same way): such a file is refused, not
// given to it. The fuzzer found the NUL case.
TEST_F(VerifyTest, TocFilesLibcdioWouldCrashOnAreRefused) {
  const std::string data = verifytest::WriteToc(dir_, "disc", image_);
  std::ifstream in(data);
  const std::string toc{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string bin = toc.substr(toc.find("FILE"));
  for (const std::string& text : {"CD_DA\nTRACK\n" + bin, "CD_DA\nTRACK AUDI\n" + bin,
                                  std::string("CD_DA\nTRACK \0AUDIO\n", 19) + bin}) {
    std::ofstream(Path("bad.toc"), std::ios::binary | std::ios::trunc) << text;
    const verify::VerifyReport report = Verify(Path("bad.toc"));
    EXPECT_EQ(report.Error,
              "„" + Path("bad.toc") + "“ ist weder ein Laufwerk mit CD noch ein lesbares CD-Abbild")
        << text;
  }
}

// The ISRCs and catalogue number the disc asks for are expected on it,
// exactly; one missing, another or one not asked for is a difference.
TEST_F(VerifyTest, TheCodesAskedForAreExpected) {
  const struct {
    const char* name;
    const char* wantedIsrc;
    const char* wantedCatalogue;
    const char* isrc;
    const char* catalogue;
    const char* line;  // null: passes
  } cases[] = {
      {"as asked", "DEA122400001", "4006381333931", "DEA122400001", "4006381333931", nullptr},
      {"isrc missing", "DEA122400001", "", "", "",
       "Track 1 trägt keinen ISRC, erwartet DEA122400001"},
      {"another isrc", "DEA122400001", "", "DEA122400002", "",
       "Track 1 trägt den ISRC DEA122400002, erwartet DEA122400001"},
      {"catalogue missing", "", "4006381333931", "", "",
       "Die CD trägt keine Katalognummer, erwartet 4006381333931"},
      {"catalogue not asked for", "", "", "", "4006381333931",
       "Die CD trägt die Katalognummer 4006381333931, erwartet keine"},
      // An image may hold any bytes there; the report shows them as text.
      {"isrc of other bytes", "DEA122400001", "",
       "DEA12\xff"
       "400001",
       "", "Track 1 trägt den ISRC DEA12?400001, erwartet DEA122400001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    request_.Titles.assign(3, {});
    request_.Titles[0].Isrc = c.wantedIsrc;
    request_.Catalogue = c.wantedCatalogue;
    image_.Isrc1 = c.isrc;
    image_.Catalogue = c.catalogue;
    const verify::VerifyReport report = Verify(verifytest::WriteCue(dir_, c.name, image_));
    const std::string text = verify::ReportText(report);
    EXPECT_EQ(report.Passed(), c.line == nullptr) << text;
    if (c.line) {
      EXPECT_NE(("\n" + text + "\n").find("\n" + std::string(c.line) + "\n"), std::string::npos)
          << text;
    }
  }
}

// One recording split into three gapless tracks: the disc is compared
// with the ranges of the one file, track by track, also with audio in a
// pregap; ranges a sector off are told apart.
TEST_F(VerifyTest, ASplitRecordingIsComparedWithItsRanges) {
  std::vector<std::int16_t> recording;
  for (const auto& title : titles_) recording.insert(recording.end(), title.begin(), title.end());
  const std::string path = Path("aufnahme.wav");
  disctest::WriteCdWav(path, recording);
  request_.pause = disc::Pause::None;
  request_.Paths.assign(3, path);
  request_.Titles.assign(3, {});
  std::int64_t first = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    request_.Titles[i].Source = {path, first, i == 2 ? 0 : kFrames[i]};
    first += kFrames[i];
  }
  Image image = verifytest::GaplessImageOf(titles_);
  image.DiscTitle = image_.DiscTitle;
  image.DiscPerformer = image_.DiscPerformer;
  image.Titles = image_.Titles;
  image.Performers = image_.Performers;
  const std::string cue = verifytest::WriteCue(dir_, "disc", image);
  const verify::VerifyReport clean = Verify(cue);
  EXPECT_TRUE(clean.Passed()) << verify::ReportText(clean);

  // Its first 2 s as track 2's pregap (INDEX 00 in the audio, as an image's
  // sheet has it): the same samples, INDEX 01 150 sectors on.
  request_.Titles[1].PregapFrames = 2 * 44100;
  const verify::VerifyReport asIs = Verify(cue);
  EXPECT_FALSE(asIs.Passed());
  image.Starts[1] += 150;
  image.Pauses[1] = 150;
  const verify::VerifyReport pregap = Verify(verifytest::WriteCue(dir_, "pregap", image));
  EXPECT_TRUE(pregap.Passed()) << verify::ReportText(pregap);
  request_.Titles[1].PregapFrames = 0;

  request_.Titles[1].Source.First += 588;
  request_.Titles[0].Source.Frames += 588;
  const verify::VerifyReport moved = Verify(cue);
  EXPECT_FALSE(moved.Passed());
  EXPECT_NE(verify::ReportText(moved).find("Track 2 beginnt bei"), std::string::npos)
      << verify::ReportText(moved);
}

// A fault brought into the image, and what the report must say of it.
struct Fault {
  const char* Name;
  std::function<void(Image&)> Inject;
  bool Passes;
  std::optional<std::int64_t> Offset;
  std::vector<Verdict> Verdicts;
  std::vector<std::string> Lines;  // each must be a line of the report
};

class VerifyFaultTest : public VerifyTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(VerifyFaultTest, IsReportedExactly) {
  const Fault& fault = GetParam();
  fault.Inject(image_);
  const verify::VerifyReport report = Verify(verifytest::WriteCue(dir_, "disc", image_));
  const std::string text = verify::ReportText(report);
  EXPECT_EQ(report.Passed(), fault.Passes) << text;
  EXPECT_EQ(report.Offset, fault.Offset) << text;
  EXPECT_EQ(VerdictsOf(report), fault.Verdicts) << text;
  for (const std::string& line : fault.Lines)
    EXPECT_NE(("\n" + text + "\n").find("\n" + line + "\n"), std::string::npos) << line << "\n"
                                                                                << text;
}

// Frame f of track t (0-based) within the image's samples.
std::size_t At(const Image& image, std::size_t track, std::int64_t frame) {
  return static_cast<std::size_t>((image.Starts[track] * kSector + frame) * 2);
}

// Drives differ by up to about 700 samples: a shift of one sector either way.
void Shift(Image& image, std::int64_t frames) {
  auto& s = image.Samples;
  const auto n = static_cast<std::ptrdiff_t>(std::abs(frames) * 2);
  if (frames > 0) {
    s.insert(s.begin(), static_cast<std::size_t>(n), 0);
    s.resize(s.size() - static_cast<std::size_t>(n));
  } else {
    s.erase(s.begin(), s.begin() + n);
    s.resize(s.size() + static_cast<std::size_t>(n), 0);
  }
}

const std::vector<Verdict> kAllIdentical(3, Verdict::Identical);

INSTANTIATE_TEST_SUITE_P(
    Faults, VerifyFaultTest,
    ::testing::Values(
        Fault{"OneSampleInTrack3",
              [](Image& i) { i.Samples[At(i, 2, 1000) + 1] ^= 0x10; },
              false,
              0,
              {Verdict::Identical, Verdict::Identical, Verdict::Differs},
              {"Track 3: verschieden ab Sample 1.000 (00:00:01), 1 Sample verschieden",
               "Die CD weicht ab: 1 Track verschieden"}},
        Fault{"ShiftedLater",
              [](Image& i) { Shift(i, 588); },
              true,
              588,
              kAllIdentical,
              {"Versatz des Laufwerks: +588 Samples; die ersten und letzten 588 Samples der CD "
               "sind nicht verglichen"}},
        Fault{"ShiftedEarlier",
              [](Image& i) { Shift(i, -667); },
              true,
              -667,
              kAllIdentical,
              {"Versatz des Laufwerks: -667 Samples; die ersten und letzten 667 Samples der CD "
               "sind nicht verglichen"}},
        Fault{"ShiftedBeyondTheSearch",
              [](Image& i) { Shift(i, 3001); },
              false,
              std::nullopt,
              std::vector<Verdict>(3, Verdict::Differs),
              {"Versatz des Laufwerks nicht gefunden: der Anfang von Track 1 liegt nicht "
               "innerhalb von ±3.000 Samples; ohne Versatz verglichen"}},
        // The last ten sectors of track 3 never reached the disc.
        Fault{"Track3CutShort",
              [](Image& i) { i.Samples.resize(i.Samples.size() - 10 * kSector * 2); },
              false,
              0,
              {Verdict::Identical, Verdict::Identical, Verdict::Differs},
              {"Die CD endet bei 00:15:68, erwartet 00:16:03",
               "Track 3: verschieden ab Sample 171.108 (00:03:66), 5.880 Samples verschieden"}},
        Fault{"CdTextMissing",
              [](Image& i) { i.CdText = false; },
              false,
              0,
              kAllIdentical,
              {"CD-TEXT fehlt auf der CD", "Die CD weicht ab: CD-TEXT abweichend"}},
        Fault{"OneTitleWrong",
              [](Image& i) { i.Titles[1] = "Zwo"; },
              false,
              0,
              kAllIdentical,
              {"CD-TEXT: Titel von Track 2 ist „Zwo“, erwartet „Zwei“"}},
        // No ISRC asked for: one on the disc is wrong.
        Fault{"IsrcNotAskedFor",
              [](Image& i) { i.Isrc1 = "DEA123456789"; },
              false,
              0,
              kAllIdentical,
              {"Track 1 trägt den ISRC DEA123456789, erwartet keinen"}}),
    [](const ::testing::TestParamInfo<Fault>& each) { return std::string(each.param.Name); });

}  // namespace

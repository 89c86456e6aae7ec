// Loudness matching in the export: sines at set levels are brought to the
// list's median (or a given target) in copies, within 0.1 LU of it, but for
// a title whose raise the -1 dBTP true-peak limit holds back; the sheets
// name the copies and cdrdao reads the disc.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "disc/Export.h"
#include "disc/ExportFixture.h"
#include "levels/Levels.h"

namespace disc {
namespace {

using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

constexpr int kCd = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr double kSeconds = 5;

class LoudnessMatchTest : public disctest::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::filesystem::create_directories(Path("out"));
    std::filesystem::create_directories(Path("src"));
  }
  // A 1 kHz sine at dbfs in both channels; click adds one sample at half of
  // full scale, which raises the true peak and hardly the loudness.
  std::string Sine(const std::string& name, double dbfs, int format = kCd, int rate = 44100,
                   bool click = false) {
    const auto frames = static_cast<std::int64_t>(kSeconds * rate);
    std::vector<double> samples =
        disctest::Sine(rate, frames, 2, 1000, dbfs > -200 ? std::pow(10, dbfs / 20) : 0);
    if (click) samples[200000] = samples[200001] = 0.5;
    disctest::WriteSound(Path("src/" + name), format, rate, 2, samples);
    return Path("src/" + name);
  }
  ExportRequest Request(const std::vector<std::string>& paths) {
    ExportRequest request;
    request.Paths = paths;
    request.Folder = Path("out");
    request.MatchLoudness = true;
    return request;
  }
  static std::string Note(const ExportReport& report, const std::string& title) {
    for (const std::string& note : report.Notes)
      if (note.find(title) != std::string::npos) return note;
    return {};
  }
};

TEST_F(LoudnessMatchTest, TitlesBeyondHalfALuAreCopiedAtTheMedianWithinTheTruePeakLimit) {
  const std::vector<std::string> paths = {
      Sine("a.wav", -20),
      Sine("b.wav", -20.3),  // the median
      Sine("c.wav", -26),
      Sine("d.wav", -12, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000),
      Sine("e.wav", -30, kCd, 44100, true),  // a raise of ~10 dB would lift its peak above 0
      Sine("f.wav", -300),                   // silence
  };
  const ExportReport report = ExportDisc(Request(paths));
  ASSERT_TRUE(report.Ok) << report.Error;
  const std::string out = Path("out") + "/";
  EXPECT_THAT(report.Copies,
              UnorderedElementsAre(out + "cd/03 c.wav", out + "cd/04 d.wav", out + "cd/05 e.wav"));
  EXPECT_EQ(report.Files,
            (std::vector<std::string>{paths[0], paths[1], out + "cd/03 c.wav", out + "cd/04 d.wav",
                                      out + "cd/05 e.wav", paths[5]}));
  const double target = levels::MeasureTitle(paths[1]).IntegratedLufs;
  for (const char* copy : {"cd/03 c.wav", "cd/04 d.wav"}) {
    SCOPED_TRACE(copy);
    const levels::TTitleLevels levels = levels::MeasureTitle(out + copy);
    ASSERT_EQ(levels.State, levels::TLevelsState::Measured) << levels.Reason;
    EXPECT_NEAR(levels.IntegratedLufs, target, 0.1);
  }
  const levels::TTitleLevels limited = levels::MeasureTitle(out + "cd/05 e.wav");
  const levels::TTitleLevels original = levels::MeasureTitle(paths[4]);
  EXPECT_NEAR(limited.TruePeakDbtp, -1.0, 0.1);
  EXPECT_GT(limited.IntegratedLufs, original.IntegratedLufs + 3);  // raised, but not all the way
  EXPECT_LT(limited.IntegratedLufs, target - 1);

  EXPECT_THAT(Note(report, "c.wav"), HasSubstr(": +5,"));
  EXPECT_THAT(Note(report, "d.wav"), HasSubstr(": -8,"));
  EXPECT_THAT(Note(report, "e.wav"), HasSubstr("damit der True Peak nicht über -1 dBTP steigt"));
  EXPECT_THAT(Note(report, "f.wav"), HasSubstr("leiser als -70 LUFS, bleibt wie er ist"));
  EXPECT_EQ(Note(report, "a.wav"), "");
  EXPECT_THAT(report.Notes, testing::Contains(HasSubstr(" LUFS (Median der Liste)")));

  const std::string toc = Load("out/disc.toc");
  for (const std::string& file : {paths[0], std::string("cd/03 c.wav"), std::string("cd/05 e.wav")})
    EXPECT_THAT(toc, HasSubstr("FILE \"" + file + "\"")) << file;
  EXPECT_THAT(Load("out/disc.cue"), HasSubstr("FILE \"cd/04 d.wav\" WAVE"));
  const disctest::Ran test = disctest::RunTool({"cdrdao", "read-test", "disc.toc"}, Path("out"));
  EXPECT_EQ(test.Status, 0) << test.Out;
}

TEST_F(LoudnessMatchTest, AGivenTargetAQuietListABadTargetAndACancel) {
  // A given target: both titles move to it, the one already there too.
  ExportReport report = ExportDisc([&] {
    ExportRequest request = Request({Sine("a.wav", -20), Sine("c.wav", -26)});
    request.TargetLufs = -23;
    return request;
  }());
  ASSERT_TRUE(report.Ok) << report.Error;
  ASSERT_EQ(report.Copies.size(), 2u);
  for (const std::string& copy : report.Copies)
    EXPECT_NEAR(levels::MeasureTitle(copy).IntegratedLufs, -23, 0.1) << copy;
  EXPECT_THAT(report.Notes, testing::Contains(std::string("Lautheit angeglichen an -23,0 LUFS")));

  // Nothing above the gate: nothing to match, nothing copied.
  std::filesystem::remove_all(Path("out/cd"));
  report = ExportDisc(Request({Sine("s.wav", -300), Sine("t.wav", -300)}));
  ASSERT_TRUE(report.Ok) << report.Error;
  EXPECT_TRUE(report.Copies.empty());
  EXPECT_THAT(report.Notes,
              testing::Contains(
                  std::string("Lautheit nicht angeglichen: kein Titel ist laut genug zum Messen")));

  // A target that is no number is refused.
  report = ExportDisc([&] {
    ExportRequest request = Request({Path("src/a.wav")});
    request.TargetLufs = std::nan("");
    return request;
  }());
  EXPECT_EQ(report.Error, "Die Ziel-Lautheit für das Angleichen ist keine Zahl");

  // A cancel while measuring leaves nothing behind.
  std::filesystem::remove_all(Path("out"));
  std::filesystem::create_directories(Path("out"));
  report = ExportDisc(Request({Sine("a.wav", -20), Sine("c.wav", -26)}),
                      [](double done) { return done < 0.2; });
  EXPECT_TRUE(report.Cancelled);
  EXPECT_EQ(EntryCount("out"), 0u);
}

}  // namespace
}  // namespace disc

// "sonelka --verify": the report on standard output and an exit code a
// script can read; the image is one the test writes of the inputs' disc.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "app/VerifyCommand.h"
#include "disc/ExportFixture.h"
#include "disc/M3u.h"
#include "verify/ImageFixture.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// The code stays -1 when the arguments are not taken for a verify command, which matches none of
// the expected codes 0, 1 and 2.
struct Ran {
  int code = -1;
  std::string out, err;
};

// Closes the file too, so each can be drained only once. The rewind is needed because writing left
// the position at the end; c is an int so that a byte 0xFF is not taken for EOF.
std::string DrainVerify(std::FILE* file) {
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

class VerifyCommandTest : public disctest::TempFolderTest {
 protected:
  void SetUp() override {
    // Comes first, because Path and dir_ are used right after it.
    TempFolderTest::SetUp();
    // Five and six seconds at 44100 samples. The 7 samples more leave the second track's last
    // sector, of 588 samples, partly filled.
    titles_ = {disctest::Pattern(5 * 44100, 1), disctest::Pattern(6 * 44100 + 7, 2)};
    disctest::WriteCdWav(Path("a.wav"), titles_[0]);
    disctest::WriteCdWav(Path("b.wav"), titles_[1]);
    // Titles without tags: the CD-TEXT proposed is the file names'.
    image_ = verifytest::ImageOf(titles_);
    // The last part of the folder's path: for "/tmp/abc" the title is "abc".
    image_.DiscTitle = dir_.substr(dir_.rfind('/') + 1);
    image_.Titles = {"a", "b"};
    image_.Performers = {"", ""};
  }

  Ran Run(std::vector<std::string> args) const {
    args.insert(args.begin(), "sonelka");
    std::vector<const char*> argv;
    // The pointers reach into the strings of args, so args must not change from here on; the
    // program's name is put in before for that reason.
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    const auto command = sonelka::VerifyCommandOf(static_cast<int>(argv.size()), argv.data());
    if (!command) return {};
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Ran ran;
    ran.code = sonelka::RunVerifyCommand(*command, out, err);
    ran.out = DrainVerify(out);
    ran.err = DrainVerify(err);
    return ran;
  }

  std::vector<std::vector<std::int16_t>> titles_;
  verifytest::Image image_;
};

TEST_F(VerifyCommandTest, ExitsZeroOnlyWhenTheDiscHoldsWhatTheInputsLayOut) {
  const std::string cue = verifytest::WriteCue(dir_, "disc", image_);
  disc::WriteM3u(Path("list.m3u8"), {{Path("a.wav"), 5}, {Path("b.wav"), 6}});
  // The same disc is described twice, by its two titles and by a playlist that stands for them;
  // both must give the same verdict.
  for (const auto& inputs :
       {std::vector<std::string>{Path("a.wav"), Path("b.wav")}, {Path("list.m3u8")}}) {
    std::vector<std::string> args = {"--verify", cue};
    args.insert(args.end(), inputs.begin(), inputs.end());
    const Ran ran = Run(args);
    EXPECT_EQ(ran.code, 0) << ran.out << ran.err;
    EXPECT_THAT(ran.out, EndsWith("Die CD stimmt: 2 Tracks Sample für Sample gleich, "
                                  "Inhaltsverzeichnis und CD-TEXT wie erwartet\n"));
  }

  // Starts counts sectors of 588 samples with 2 channels each. Value 9 from the track's start is
  // the second channel of sample 4 (4 * 2 + 1), and flipping its lowest bit is the smallest change
  // there is, yet it must be reported.
  image_.Samples[static_cast<std::size_t>(image_.Starts[1] * 588 * 2 + 9)] ^= 1;
  const Ran changed = Run(
      {"--verify", verifytest::WriteCue(dir_, "changed", image_), Path("a.wav"), Path("b.wav")});
  EXPECT_EQ(changed.code, 1);
  EXPECT_THAT(changed.out, HasSubstr("\nTrack 2: verschieden ab Sample 4 (00:00:00), 1 Sample "
                                     "verschieden\nDie CD weicht ab: 1 Track verschieden\n"));
}

TEST_F(VerifyCommandTest, RefusalsSayWhyWithTheirExitCode) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  // Code 2 is for arguments that make no command, 1 for a disc or title that cannot be read. No
  // disc.cue is written in this test, so the refusals with code 2 rest on the arguments alone.
  const std::vector<Case> cases = {
      {{"--verify"}, 2, "sonelka: --verify braucht ein Laufwerk oder CD-Abbild"},
      {{"--verify", Path("disc.cue")}, 2, "sonelka: --verify braucht ein Laufwerk oder CD-Abbild"},
      {{"--verify", Path("disc.cue"), "-x", Path("a.wav")}, 2, "sonelka: unbekannte Option „-x“"},
      {{"--verify", Path("kein.cue"), Path("a.wav")},
       1,
       "sonelka: Die CD ließ sich nicht prüfen: „" + Path("kein.cue") +
           "“ ist weder ein Laufwerk mit CD noch ein lesbares CD-Abbild"},
      {{"--verify", Path("disc.cue"), Path("fehlt.wav")}, 1, "sonelka: "},
  };
  for (const Case& c : cases) {
    const Ran ran = Run(c.args);
    EXPECT_EQ(ran.code, c.code) << c.args.back() << ran.err;
    // Only the beginning is compared, so the last case asks for no more than the program's name
    // before the reason.
    EXPECT_THAT(ran.err, ::testing::StartsWith(c.err)) << c.args.back();
    EXPECT_EQ(ran.out, "");
  }
}

}  // namespace

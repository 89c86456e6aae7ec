// The export without a window: from WAV files, a list or a project it writes
// the disc the dialog writes (a project that only names the titles gives the
// same disc.toc, byte for byte); a refusal says why on standard error with an
// exit code a script can read; and the real program does it without any
// display at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "ProgramFixture.h"
#include "app/ExportCommand.h"
#include "disc/ExportFixture.h"
#include "disc/M3u.h"
#include "disc/Project.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

struct Outcome {
  int code = -1;
  std::string out, err;
};

std::string Drain(std::FILE* file) {
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

class ExportCommandTest : public disctest::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::filesystem::create_directories(Path("music"));
    disctest::WriteCdWav(Path("music/a.wav"), disctest::Pattern(5 * 44100, 1));
    disctest::WriteCdWav(Path("music/b.wav"), disctest::Pattern(6 * 44100 + 7, 2));
  }

  Outcome Run(std::vector<std::string> args) const {
    args.insert(args.begin(), "sonelka");
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    const auto command = sonelka::ExportCommandOf(static_cast<int>(argv.size()), argv.data());
    if (!command) return {};
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Outcome outcome;
    outcome.code = sonelka::RunExportCommand(*command, out, err);
    outcome.out = Drain(out);
    outcome.err = Drain(err);
    return outcome;
  }

  // Exports into a fresh folder; its disc.toc.
  std::string ExportedToc(const std::string& folder, std::vector<std::string> inputs) {
    std::filesystem::create_directories(Path(folder));
    inputs.insert(inputs.begin(), {"--export", Path(folder)});
    const Outcome outcome = Run(inputs);
    EXPECT_EQ(outcome.code, 0) << outcome.err;
    EXPECT_THAT(outcome.out, StartsWith("Die CD ist exportiert nach " + Path(folder) + ":\n"));
    return Load(folder + "/disc.toc");
  }

  disc::DiscChoices TwoTitles() const {
    disc::DiscChoices disc;
    disc.Titles.push_back({{Path("music/a.wav"), 0, 0}, {}, 0, {}});
    disc.Titles.push_back({{Path("music/b.wav"), 0, 0}, {}, 0, {}});
    return disc;
  }
};

TEST_F(ExportCommandTest, FilesAListAndAProjectOfTheSameTitlesGiveTheSameDisc) {
  const std::string files = ExportedToc("files", {Path("music/a.wav"), Path("music/b.wav")});
  ASSERT_THAT(files, HasSubstr("TITLE \"a\""));  // proposed from the names, as the dialog does
  disc::WriteM3u(Path("music/list.m3u8"), {{Path("music/a.wav"), 5}, {Path("music/b.wav"), 6}});
  EXPECT_EQ(ExportedToc("list", {Path("music/list.m3u8")}), files);
  disc::WriteProject(Path("music/p.sonelka"), TwoTitles());
  EXPECT_EQ(ExportedToc("project", {Path("music/p.sonelka")}), files);
  // Titles before the project come first; the disc's choices are the project's.
  disc::DiscChoices second;
  second.Titles = {TwoTitles().Titles[1]};
  second.DefaultPause = disc::Pause::None;
  disc::WriteProject(Path("music/b.sonelka"), second);
  const std::string mixed = ExportedToc("mixed", {Path("music/a.wav"), Path("music/b.sonelka")});
  EXPECT_THAT(mixed, Not(HasSubstr("PREGAP")));
  EXPECT_LT(mixed.find("a.wav"), mixed.find("b.wav"));
}

// A sheet is a disc as a project is: its tracks as ranges of its image, its
// CD-TEXT, what it leaves out on standard error, a bad one refused.
TEST_F(ExportCommandTest, ACueSheetExportsAsTheDiscItDescribes) {
  disctest::WriteCdWav(Path("music/img.wav"), disctest::Pattern(20 * 44100, 4));
  Store("music/img.cue",
        "TITLE \"Platte\"\nFILE \"img.wav\" WAVE\n TRACK 01 AUDIO\n  FLAGS DCP\n"
        "  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 00 00:08:00\n  INDEX 01 00:10:00\n");
  std::filesystem::create_directories(Path("out"));
  const Outcome outcome = Run({"--export", Path("out"), Path("music/img.cue")});
  ASSERT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_THAT(outcome.err, HasSubstr("Zeile 4: FLAGS DCP (Kopiererlaubnis)"));
  const disctest::Ran shown = disctest::RunTool({"cdrdao", "show-toc", "disc.toc"}, Path("out"));
  const auto tracks = disctest::ShownToc(shown.Out);
  ASSERT_EQ(tracks.size(), 2u) << shown.Out;
  EXPECT_EQ(tracks[1].Pregap, 150);
  EXPECT_EQ(tracks[1].Start, 750);
  EXPECT_THAT(Load("out/disc.toc"), HasSubstr("TITLE \"Platte\""));
  Store("music/bad.cue", "FILE \"../a.wav\" WAVE\n");
  const Outcome bad = Run({"--export", Path("out"), Path("music/bad.cue")});
  EXPECT_EQ(bad.code, 1);
  EXPECT_THAT(bad.err, StartsWith("sonelka: CUE-Datei " + Path("music/bad.cue") + ", Zeile 1: "));
}

TEST_F(ExportCommandTest, TheProjectsCdTextIsWhatIsExported) {
  disc::DiscChoices disc = TwoTitles();
  disc.Text.Title = "Hochzeit";
  disc.Titles[1].Text.Title = "Walzer";
  disc.Titles[1].Text.Performer = "Kapelle";
  disc::WriteProject(Path("music/p.sonelka"), disc);
  const std::string toc = ExportedToc("out", {Path("music/p.sonelka")});
  EXPECT_THAT(toc, HasSubstr("TITLE \"Hochzeit\""));
  EXPECT_THAT(toc, HasSubstr("TITLE \"a\""));  // the tags' proposal where it says nothing
  EXPECT_THAT(toc, HasSubstr("TITLE \"Walzer\""));
  EXPECT_THAT(toc, HasSubstr("PERFORMER \"Kapelle\""));
}

// A piece out of the middle of a file, with a code: exported, and what was
// written says that no CUE sheet could hold it and why.
TEST_F(ExportCommandTest, APieceOfAFileIsExportedWithoutACueSheetAndSaysSo) {
  disc::DiscChoices piece = TwoTitles();
  piece.Titles[1].Source = {Path("music/b.wav"), 7, 5 * 44100};
  piece.Titles[1].Isrc = "DEA122400001";
  disc::WriteProject(Path("music/piece.sonelka"), piece);
  std::filesystem::create_directories(Path("out"));
  const Outcome outcome = Run({"--export", Path("out"), Path("music/piece.sonelka")});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_THAT(outcome.out, HasSubstr(":\ndisc.toc und disc.m3u8.\n"));
  EXPECT_THAT(outcome.out, HasSubstr("disc.cue nicht geschrieben: Titel 2 ist nur ein Ausschnitt"));
  EXPECT_FALSE(std::filesystem::exists(Path("out/disc.cue")));
  const std::string toc = Load("out/disc.toc");
  EXPECT_THAT(toc, HasSubstr("b.wav\" 7 220500\n"));
  EXPECT_THAT(toc, HasSubstr("ISRC \"DEA122400001\""));
}

TEST_F(ExportCommandTest, RefusedWithTheReasonAndAnExitCodeAScriptCanRead) {
  std::filesystem::create_directories(Path("out"));
  disctest::WriteCdWav(Path("music/short.wav"), disctest::Pattern(44100, 3));
  disc::DiscChoices gained = TwoTitles();
  gained.Titles[1].GainDb = 2;
  disc::WriteProject(Path("music/gained.sonelka"), gained);
  disc::DiscChoices ranged = TwoTitles();
  ranged.Titles[1].Source = {Path("music/b.wav"), 44100, 3600 * 44100};
  disc::WriteProject(Path("music/ranged.sonelka"), ranged);
  const std::string out = Path("out");
  const struct {
    std::vector<std::string> args;
    int code;
    std::string told;
  } cases[] = {
      {{"--export"}, 2, "sonelka: --export braucht einen Ordner und mindestens eine Datei\n"},
      {{"--export", out}, 2, "braucht einen Ordner"},
      {{"--export", out, "-x.wav"}, 2, "unbekannte Option „-x.wav“"},
      {{"--export", out, Path("music/none.wav")}, 1, Path("music/none.wav")},
      {{"--export", out, Path("music/short.wav")}, 1, "unter 4 Sekunden"},
      {{"--export", out, Path("music/gained.sonelka")}, 1, "Titel 2 („" + Path("music/b.wav")},
      {{"--export", out, Path("music/ranged.sonelka")}, 1, "reicht über das Ende der Datei"},
      {{"--export", Path("nowhere"), Path("music/a.wav")}, 1, "existiert nicht"},
      {{"--export", out, Path("music/a.wav.sonelka")}, 1, "kann nicht gelesen werden"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome outcome = Run(c.args);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_THAT(outcome.err, HasSubstr(c.told));
    EXPECT_EQ(outcome.out, "");
  }
  EXPECT_EQ(EntryCount("out"), 0u);                      // nothing written by a refused export
  EXPECT_EQ(Run({"a.wav", "--", "--export"}).code, -1);  // a file of that name: no command
}

// No display, no Qt platform: a window would fail to start there.
TEST_F(ExportCommandTest, TheRealProgramExportsWithoutADisplay) {
  std::filesystem::create_directories(Path("out"));
  const std::string output = Path("output.txt");
  program_run::Child program(
      {SONELKA_PROGRAM, "--export", Path("out"), Path("music/a.wav"), Path("music/b.wav")},
      program_run::EnvironmentWith(
          {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", program_run::LeakCheckOptions()}),
      output);
  const std::optional<int> status = program.WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(*status)) << Load("output.txt");
  EXPECT_EQ(WEXITSTATUS(*status), 0) << Load("output.txt");
  EXPECT_THAT(Load("output.txt"), HasSubstr("Die CD ist exportiert nach " + Path("out")));
  EXPECT_THAT(Load("out/disc.toc"), HasSubstr("a.wav"));
}

}  // namespace

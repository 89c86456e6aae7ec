// Project files: what is written, that every choice reads back as it was
// (odd bytes included), that a project moved with its titles still finds
// them, and that a newer, broken or foreign file is refused naming the line.
#include "disc/Project.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "disc/TempFolder.h"
#include "platform/Exception.h"

namespace disc {
namespace {

using ::testing::HasSubstr;

// Every kind of choice, with the bytes a line could lose: a name that is no
// UTF-8 (an old FAT disk's), line breaks, backslashes, spaces at either end.
DiscChoices FullDisc() {
  DiscChoices disc;
  disc.DefaultPause = Pause::None;
  disc.MatchLoudness = true;
  disc.TargetLufs = -14.25;
  // The three empty fields must produce no line at all; the line break in the last has to be
  // escaped, as a choice takes one line.
  disc.Text = {"Hochzeit", "Kapelle Ö", "", "", "", "zwei\nZeilen"};
  disc.Catalogue = "4006381333931";
  DiscTitleChoice walzer;
  // Path, start and length; a start and length of 0 are written without a range line.
  walzer.Source = {"/m/cds/01 Walzer.wav", 0, 0};
  walzer.Text.Title = "Walzer";
  walzer.Text.Performer = " A\\B ";
  // Not the same as leaving it unset: 0 is written as a line, while an unset pause writes none.
  walzer.PauseSectors = 0;
  DiscTitleChoice live;
  // The space ends the hex escape, so the name holds the single byte E9, which is not valid UTF-8
  // in this place.
  live.Source = {"/m/cds/sub/caf\xe9 live.wav", 441000, 882000};
  live.GainDb = -1.5;
  // The longest pause allowed, 13,499 sectors; one more is refused when read.
  live.PauseSectors = kMaxPauseSectors;
  live.Text.Composer = "\t\x01";
  live.PregapFrames = 88200;
  live.NextPregapFrames = 1176;
  live.Indexes = {100000, 200000};
  live.Isrc = "DEA122400001";
  live.PreEmphasis = true;
  DiscTitleChoice elsewhere;
  elsewhere.Source = {"/other/x.wav", 0, 0};
  // Has no exact binary form, so it shows that gains are written short and still read back to the
  // same value.
  elsewhere.GainDb = 0.1;
  DiscTitleChoice doubled;  // below the folder, yet what is left reads as absolute
  doubled.Source = {"/m/cds//y.wav", 0, 0};
  disc.Titles = {walzer, live, elsewhere, doubled};
  return disc;
}

TEST(ProjectTextTest, ReadableLinesAndPathsRelativeBelowTheProject) {
  // Compared as a whole, so the order of the lines, the blank line before each title and the
  // absence of unset choices count too. Spaces are escaped only at the ends of a value: the one
  // within a file name stays as it is.
  EXPECT_EQ(ProjectText("/m/cds/hochzeit.sonelka", FullDisc()),
            "Sonelka-Projekt 1\n"
            "# docs/project-format.md beschreibt dieses Format.\n"
            "pause none\n"
            "loudness -14.25\n"
            "catalogue 4006381333931\n"
            "disc-title Hochzeit\n"
            "disc-performer Kapelle Ö\n"
            "disc-message zwei\\nZeilen\n"
            "\n"
            "file 01 Walzer.wav\n"
            "pause-before 0\n"
            "title Walzer\n"
            "performer \\x20A\\\\B\\x20\n"
            "\n"
            "file sub/caf\\xe9 live.wav\n"
            "range 441000 882000\n"
            "pause-before 13499\n"
            "gain -1.5\n"
            "pregap 88200\n"
            "next-pregap 1176\n"
            "index 100000\n"
            "index 200000\n"
            "isrc DEA122400001\n"
            "pre-emphasis on\n"
            "composer \\t\\x01\n"
            "\n"
            "file /other/x.wav\n"
            "gain 0.1\n"
            "\n"
            "file /m/cds//y.wav\n");
}

TEST(ProjectTextTest, EveryChoiceReadsBackAsItWas) {
  // Below the first project's folder paths are written relative, for the second they stay
  // absolute; both ways must lead back to the same paths.
  for (const char* project : {"/m/cds/hochzeit.sonelka", "/elsewhere/p.sonelka"}) {
    SCOPED_TRACE(project);
    const DiscChoices disc = FullDisc();
    EXPECT_EQ(ParseProject(ProjectText(project, disc), project), disc);
  }
  DiscChoices plain;  // the defaults: two-second pauses, no loudness matching
  // No text, a gain of 0 and no pause, so just the file line is written and the rest must come
  // back as defaults.
  plain.Titles.push_back({{"/a.wav", 0, 0}, {}, 0, std::nullopt});
  EXPECT_EQ(ParseProject(ProjectText("/p.sonelka", plain), "/p.sonelka"), plain);
  plain.MatchLoudness = true;  // to the titles' median
  EXPECT_EQ(ParseProject(ProjectText("/p.sonelka", plain), "/p.sonelka"), plain);
}

TEST(ProjectReadTest, OtherEditorsLinesAreReadToo) {
  // Holds a byte order mark, CRLF line ends, a comment, a blank line and a title line without a
  // value, none of which the writer produces.
  const DiscChoices disc = ParseProject(
      "\xEF\xBB\xBFSonelka-Projekt 1\r\n# a comment\r\n\r\nloudness median\r\n"
      "file ../up/a.wav\r\nfile ./b.wav\r\ntitle\r\n",
      "/m/cds/p.sonelka");
  ASSERT_EQ(disc.Titles.size(), 2u);
  // The project's folder is put in front as it is; the .. and . are kept and not resolved.
  EXPECT_EQ(disc.Titles[0].Source.Path, "/m/cds/../up/a.wav");
  EXPECT_EQ(disc.Titles[1].Source.Path, "/m/cds/./b.wav");
  // Also shows that the carriage return is not taken as part of the value.
  EXPECT_EQ(disc.Titles[1].Text.Title, "");
  EXPECT_TRUE(disc.MatchLoudness);
  // The word median switches matching on without a fixed target, which is how the unset target is
  // told apart from no matching.
  EXPECT_EQ(disc.TargetLufs, std::nullopt);
  EXPECT_EQ(disc.DefaultPause, Pause::TwoSeconds);
}

TEST(ProjectReadTest, RefusedNamingTheFileAndTheLine) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "Zeile 1: keine Sonelka-Projektdatei"},
      {"#EXTM3U\na.wav\n", "Zeile 1: keine Sonelka-Projektdatei"},
      {"Sonelka-Projekt x\n", "Zeile 1: keine Sonelka-Projektdatei"},
      {"Sonelka-Projekt 2\nfile a.wav\n",
       "Zeile 1: mit einer neueren Sonelka gespeichert (Format 2); diese liest Format 1"},
      {"Sonelka-Projekt 1\nfile a.wav\ncolour red\n", "Zeile 3: unbekannter Eintrag „colour“"},
      {"Sonelka-Projekt 1\ngain 1\n", "Zeile 2: „gain“ gehört zu einem Titel, vor dem ersten"},
      {"Sonelka-Projekt 1\nfile a\\q.wav\n", "Zeile 2: ein „\\“, dem kein gültiges Zeichen"},
      {"Sonelka-Projekt 1\nfile a\\x0.wav\n", "Zeile 2: ein „\\“, dem kein gültiges Zeichen"},
      {"Sonelka-Projekt 1\nfile a\\\n", "Zeile 2: ein „\\“, dem kein gültiges Zeichen"},
      {"Sonelka-Projekt 1\nfile a\\x00.wav\n", "Zeile 2: ein Pfad mit einem Nullzeichen"},
      {"Sonelka-Projekt 1\nfile\n", "Zeile 2: „file“ ohne Pfad"},
      {"Sonelka-Projekt 1\npause 3s\n", "Zeile 2: unbekannte Pause „3s“ (2s oder none)"},
      {"Sonelka-Projekt 1\nloudness -80\n", "Zeile 2: die Lautheit „-80“ ist keine Zahl von -70"},
      {"Sonelka-Projekt 1\nloudness nan\n", "Zeile 2: die Lautheit „nan“ ist keine Zahl"},
      {"Sonelka-Projekt 1\nfile a\npause-before 13500\n", "Zeile 3: die Pause „13500“"},
      {"Sonelka-Projekt 1\nfile a\ngain 1e400\n", "Zeile 3: die Verstärkung „1e400“"},
      {"Sonelka-Projekt 1\nfile a\nrange 5\n", "Zeile 3: „range“ braucht Anfang und Länge"},
      {"Sonelka-Projekt 1\nfile a\nrange -1 5\n", "Zeile 3: der Anfang „-1“"},
      {"Sonelka-Projekt 1\nfile a\nrange 0 5x\n", "Zeile 3: die Länge „5x“"},
      {"Sonelka-Projekt 1\nfile a\nindex 9\nindex 9\n", "Zeile 4: die Indexpunkte eines Titels"},
      {"Sonelka-Projekt 1\nfile a\nindex 0\n", "Zeile 3: der Indexpunkt „0“"},
      {"Sonelka-Projekt 1\nfile a\npregap -1\n", "Zeile 3: der Vorlauf „-1“"},
      {"Sonelka-Projekt 1\nfile a\nisrc DE-A12-24-0001\n",
       "Zeile 3: „DE-A12-24-0001“ ist kein ISRC"},
      {"Sonelka-Projekt 1\nfile a\npre-emphasis ja\n", "Zeile 3: „pre-emphasis“ ist on oder off"},
      {"Sonelka-Projekt 1\ncatalogue 4006381333932\n",
       "Zeile 2: Die Katalognummer 4006381333932 hat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseProject(c.text, "/m/p.sonelka");
      // Reached only if nothing was thrown; without it a text wrongly accepted would pass
      // unnoticed.
      ADD_FAILURE() << "read";
    } catch (const Exception& refused) {
      // Both the project's path and the line number belong to the text compared.
      EXPECT_THAT(refused.Message(), HasSubstr(std::string("Projekt /m/p.sonelka, ") + c.message));
    }
  }
}

// Adds nothing to the fixture; it gives the tests that touch the disk a suite name of their own.
class ProjectFileTest : public disctest::TempFolderTest {};

TEST_F(ProjectFileTest, AFolderMovedWithItsProjectFindsItsTitlesThere) {
  Store("cd/a.wav", "");
  DiscChoices disc;
  disc.Titles.push_back({{Path("cd/a.wav"), 0, 0}, {"A", "", "", "", "", ""}, 0, std::nullopt});
  // Outside the project's folder, so it is stored absolute and must survive the move unchanged.
  disc.Titles.push_back({{"/outside/b.wav", 0, 0}, {}, 2, 150});
  WriteProject(Path("cd/p.sonelka"), disc);
  // Moves the project and the title together, so a path stored relative is the only one that still
  // leads to the file.
  std::filesystem::rename(Path("cd"), Path("moved"));

  const DiscChoices moved = ReadProject(Path("moved/p.sonelka"));
  ASSERT_EQ(moved.Titles.size(), 2u);
  // Resolved against the folder the project is read from, not the one it was written in.
  EXPECT_EQ(moved.Titles[0].Source.Path, Path("moved/a.wav"));
  EXPECT_EQ(moved.Titles[1], disc.Titles[1]);
  EXPECT_EQ(moved.Titles[0].Text, disc.Titles[0].Text);
}

TEST_F(ProjectFileTest, AFileThatCannotBeReadOrWrittenIsNamed) {
  // The inner catch checks the message and throws again, so that the outer check still sees the
  // exception; if none came, the outer one fails.
  EXPECT_THROW(
      {
        try {
          ReadProject(Path("missing.sonelka"));
        } catch (const Exception& e) {
          EXPECT_EQ(e.Message(), "Projekt " + Path("missing.sonelka") +
                                     " kann nicht gelesen werden: nicht gefunden");
          throw;
        }
      },
      Exception);
  EXPECT_THROW(
      {
        try {
          // The folders do not exist and are not created by saving.
          WriteProject(Path("no/such/folder/p.sonelka"), DiscChoices{});
        } catch (const Exception& e) {
          EXPECT_THAT(e.Message(), HasSubstr("kann nicht gespeichert werden: nicht gefunden"));
          throw;
        }
      },
      Exception);
}

// Read a piece at a time: a project of many pieces comes back whole, and
// one past the largest size allowed (64 MiB, sparse here) is refused.
TEST_F(ProjectFileTest, ALongProjectReadsWholeAndOneTooLargeIsRefused) {
  DiscChoices disc;
  for (int i = 0; i < 10000; ++i) {
    disc.Titles.push_back({{Path("titles/" + std::to_string(i) + ".wav"), 0, 0}, {}, 0, {}});
  }
  WriteProject(Path("long.sonelka"), disc);
  // Guards the test itself: the file must be larger than 128 KiB, or it would not need several
  // pieces to read.
  ASSERT_GT(std::filesystem::file_size(Path("long.sonelka")), 2u * 64 * 1024);
  EXPECT_EQ(ReadProject(Path("long.sonelka")), disc);

  // Begins with a valid header, so the refusal can only come from the size and not from the first
  // line.
  Store("huge.sonelka", "Sonelka-Projekt 1\n");
  // Extends the file with zeros to one byte more than 64 MiB, the smallest size that must be
  // refused.
  std::filesystem::resize_file(Path("huge.sonelka"), (64u << 20) + 1);
  EXPECT_THROW(
      {
        try {
          ReadProject(Path("huge.sonelka"));
        } catch (const Exception& e) {
          EXPECT_EQ(e.Message(), "Projekt " + Path("huge.sonelka") +
                                     " kann nicht gelesen werden: zu groß für ein Projekt");
          throw;
        }
      },
      Exception);
}

}  // namespace
}  // namespace disc

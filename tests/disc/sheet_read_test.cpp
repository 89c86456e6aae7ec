// Sheets opened as a disc: the styles rippers write, read to the tracks a
// burner makes of them (cdrdao's own reading where it reads them), in every
// charset rippers use; and bad sheets refused naming the line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "disc/Export.h"
#include "disc/ExportFixture.h"
#include "disc/SheetRead.h"
#include "platform/Exception.h"
#include "testsupport/Encoded.h"

namespace disc {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in namespace disc
// itself; inside the unnamed namespace below it would not be found and a failed comparison of
// pieces would be printed in a less readable form.
void PrintTo(const SheetPiece& piece, std::ostream* out) {
  *out << "{\"" << piece.Path << "\", " << piece.First << ", " << piece.Frames << "}";
}

namespace {

using ::testing::HasSubstr;
using namespace std::string_literals;

// A second has 75 sectors of 588 frames, so 44100 frames. Times in sheets are mm:ss:ff with ff
// counting sectors: 00:05:10 is (5 * 75 + 10) * 588 = 226380 frames.
constexpr std::int64_t kSec = 75 * 588;  // frames of a second

// A sheet that must be refused, the line its refusal names, and why.
struct BadSheet {
  // The whole sheet as bytes. It is a std::string and not a C string because one case holds a null
  // character in its middle.
  std::string text;
  std::size_t line;
  // Only a part of the message, matched as a substring after the sheet and its line.
  const char* reason;
};

// Each test stores its sheet and sound files in a temporary folder and reads the sheet by its path
// there. Results are checked field by field, and where cdrdao can read the same sheet also against
// the track starts it shows.
class SheetReadTest : public disctest::TempFolderTest {
 protected:
  // A CD-audio file of frames (its samples a hole: no cost of disk).
  std::string Wav(const std::string& name, std::int64_t frames) {
    // Names such as "cds/sub/b.wav" need their folders first; a folder that is already there is no
    // error.
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    disctest::WriteSparseCdWav(Path(name), frames);
    // The full path is returned because pieces name their file that way, not as the sheet writes
    // it.
    return Path(name);
  }
  SheetDisc Read(const std::string& name, const std::string& text) {
    Store(name, text);
    return ReadSheet(Path(name));
  }
  // Gives the message of the refusal, so callers can match parts of it. Only disc's Exception
  // counts as a refusal; another exception passes through and fails the test.
  std::string Refusal(const std::string& name, const std::string& text) {
    Store(name, text);
    try {
      ReadSheet(Path(name));
    } catch (const Exception& refused) {
      return refused.Message();
    }
    // A sheet that was read after all yields a text that matches none of the expected parts, so
    // the caller's check fails and shows why.
    return "(gelesen)";
  }
  // Stored as `name`, the sheet is refused with the sheet and its line named.
  void ExpectRefusedAtItsLine(const BadSheet& sheet, const std::string& name,
                              const std::string& kind) {
    // The cases run in a loop through this one method; the trace tells which sheet failed.
    SCOPED_TRACE(sheet.text);
    const std::string message = Refusal(name, sheet.text);
    // The colon after the number makes the match exact: "Zeile 1: " is not found in a message
    // about "Zeile 19: ".
    EXPECT_THAT(message,
                HasSubstr(kind + Path(name) + ", Zeile " + std::to_string(sheet.line) + ": "));
    EXPECT_THAT(message, HasSubstr(sheet.reason));
  }
  // Per track: its pregap and where INDEX 01 begins, in sectors after the
  // 150 before track 1, as `cdrdao show-toc` counts them.
  static std::vector<std::pair<long, long>> Starts(const SheetDisc& disc) {
    std::vector<std::pair<long, long>> starts;
    // Counts frames over the pieces of the tracks before, silence included. A pregap is part of
    // its track's own pieces, so INDEX 01 lies at this sum plus the pregap. With track 2 from
    // second 18 and a gap of 2 seconds that is {150, 1500}: 18 * 75 + 150 sectors.
    std::int64_t at = 0;
    for (const SheetTrack& track : disc.Tracks) {
      starts.emplace_back(track.Pregap / 588, (at + track.Pregap) / 588);
      for (const SheetPiece& piece : track.Pieces) at += piece.Frames;
    }
    return starts;
  }
  std::vector<std::pair<long, long>> CdrdaoStarts(const std::string& sheet) const {
    // Runs in the test's folder, so the sheet and the sound files it names can be given relative
    // to it. This needs cdrdao to be installed.
    const disctest::Ran shown = disctest::RunTool({"cdrdao", "show-toc", sheet}, dir_);
    // Not fatal: what was printed is still parsed, and the comparison in the caller then fails as
    // well.
    EXPECT_EQ(shown.Status, 0) << shown.Out;
    std::vector<std::pair<long, long>> starts;
    for (const auto& track : disctest::ShownToc(shown.Out))
      starts.emplace_back(track.Pregap, track.Start);
    return starts;
  }
};

// An image of one file as EAC and whipper write it: gaps as INDEX 00 in the
// image, an index point, the codes, the flag and CD-TEXT.
TEST_F(SheetReadTest, SingleFileImageWithGapsCodesAndTexts) {
  // The last track has no end in the sheet, so the length of this file decides it: 60 - 40 = 20
  // seconds.
  const std::string image = Wav("Bach - Suiten.wav", 60 * kSec);
  const SheetDisc disc = Read("Bach - Suiten.cue",
                              "REM GENRE Classical\r\n"
                              "CATALOG 4006381123453\r\n"
                              "PERFORMER \"Anna Magdalena\"\r\n"
                              "TITLE \"Suiten\"\r\n"
                              "FILE \"Bach - Suiten.wav\" WAVE\r\n"
                              "  TRACK 01 AUDIO\r\n"
                              "    TITLE \"Präludium\"\r\n"
                              "    SONGWRITER \"J. S. Bach\"\r\n"
                              "    ISRC DEA123456789\r\n"
                              "    INDEX 01 00:00:00\r\n"
                              "    INDEX 02 00:05:10\r\n"
                              "  TRACK 02 AUDIO\r\n"
                              "    TITLE \"Allemande\"\r\n"
                              "    FLAGS PRE\r\n"
                              "    INDEX 00 00:18:00\r\n"
                              "    INDEX 01 00:20:00\r\n"
                              "  TRACK 03 AUDIO\r\n"
                              "    INDEX 01 00:40:00\r\n");
  EXPECT_EQ(disc.Catalog, "4006381123453");
  EXPECT_EQ(disc.Text.Title, "Suiten");
  EXPECT_EQ(disc.Text.Performer, "Anna Magdalena");
  ASSERT_EQ(disc.Tracks.size(), 3u);
  const SheetTrack& one = disc.Tracks[0];
  EXPECT_EQ(one.Line, 6u);
  // Track 1 ends where track 2's INDEX 00 lies, at second 18, not at its INDEX 01 at 20.
  EXPECT_EQ(one.Pieces, (std::vector<SheetPiece>{{image, 0, 18 * kSec}}));
  EXPECT_EQ(one.Pregap, 0);
  // Holds the index points from INDEX 02 on, counted from INDEX 01; INDEX 01 itself is not listed
  // but follows from the pregap.
  EXPECT_EQ(one.Indexes, (std::vector<std::int64_t>{(5 * 75 + 10) * 588}));
  EXPECT_EQ(one.Isrc, "DEA123456789");
  EXPECT_EQ(one.Text.Title, "Präludium");
  EXPECT_EQ(one.Text.Songwriter, "J. S. Bach");
  EXPECT_FALSE(one.PreEmphasis);
  const SheetTrack& two = disc.Tracks[1];
  // The gap belongs to the track it leads into: the piece starts at INDEX 00 and runs for 40 - 18
  // = 22 seconds, the first 2 of them the pregap.
  EXPECT_EQ(two.Pieces, (std::vector<SheetPiece>{{image, 18 * kSec, 22 * kSec}}));
  EXPECT_EQ(two.Pregap, 2 * kSec);
  EXPECT_TRUE(two.PreEmphasis);
  EXPECT_EQ(disc.Tracks[2].Pieces, (std::vector<SheetPiece>{{image, 40 * kSec, 20 * kSec}}));
  EXPECT_TRUE(disc.Left.empty());
  // cdrdao reads this sheet but for its index point (it refuses an INDEX 02
  // in a track with INDEX 00); without it, it lays out what we read.
  std::string plain = Load("Bach - Suiten.cue");
  // 23 is the length of the whole line with its CR and LF: 4 blanks, "INDEX 02 00:05:10" with 17
  // characters and 2 for the line end. Changing the time format or the indent in the sheet above
  // changes this count.
  plain.erase(plain.find("    INDEX 02"), 23);
  Store("plain.cue", plain);
  // The sheet with the index point can be compared with the one without it, since an index point
  // moves no track's start.
  EXPECT_EQ(Starts(disc), CdrdaoStarts("plain.cue"));
}

// One file per track: whipper's and cyanrip's gap in the previous file
// (cdrdao refuses it: "Pregap out of range"), EAC's PREGAP of silence, and
// a POSTGAP.
TEST_F(SheetReadTest, FilePerTrackRipsWithGapsInThePreviousFileOrAsSilence) {
  const std::string a = Wav("01 Eins.wav", 10 * kSec);
  // Five frames more than whole seconds, to see that lengths come from the file and are not
  // rounded to sectors.
  const std::string b = Wav("02 Zwei.wav", 8 * kSec + 5);
  const std::string c = Wav("03 Drei.wav", 6 * kSec);
  const SheetDisc previous = Read("previous.cue",
                                  "FILE \"01 Eins.wav\" WAVE\n"
                                  "  TRACK 01 AUDIO\n"
                                  "    INDEX 01 00:00:00\n"
                                  "  TRACK 02 AUDIO\n"
                                  "    INDEX 00 00:08:30\n"
                                  "FILE \"02 Zwei.wav\" WAVE\n"
                                  "    INDEX 01 00:00:00\n"
                                  "  TRACK 03 AUDIO\n"
                                  "    INDEX 00 00:07:00\n"
                                  "FILE \"03 Drei.wav\" WAVE\n"
                                  "    INDEX 01 00:00:00\n"
                                  "    INDEX 02 00:01:00\n");
  ASSERT_EQ(previous.Tracks.size(), 3u);
  EXPECT_EQ(previous.Tracks[0].Pieces, (std::vector<SheetPiece>{{a, 0, (8 * 75 + 30) * 588}}));
  // What remains of the first file after 00:08:30: 750 - 630 = 120 sectors, so 70560 frames.
  const std::int64_t gap = 10 * kSec - (8 * 75 + 30) * 588;
  // A track that starts in one file and goes on in the next has a piece for each: the gap from the
  // end of the first file, then the second file up to track 3's INDEX 00 at second 7.
  EXPECT_EQ(previous.Tracks[1].Pieces,
            (std::vector<SheetPiece>{{a, (8 * 75 + 30) * 588, gap}, {b, 0, 7 * kSec}}));
  EXPECT_EQ(previous.Tracks[1].Pregap, gap);
  // The second file lasts 8 seconds and 5 frames; from second 7 on that leaves 1 second and 5
  // frames as the gap, and the odd frames are kept.
  EXPECT_EQ(previous.Tracks[2].Pieces,
            (std::vector<SheetPiece>{{b, 7 * kSec, kSec + 5}, {c, 0, 6 * kSec}}));
  EXPECT_EQ(previous.Tracks[2].Pregap, kSec + 5);
  // Counted from INDEX 01 even though the gap before it lies in another file: 1 second, not 2
  // seconds and 5 frames.
  EXPECT_EQ(previous.Tracks[2].Indexes, (std::vector<std::int64_t>{kSec}));

  const SheetDisc silence = Read("silence.cue",
                                 "FILE \"01 Eins.wav\" WAVE\n"
                                 "  TRACK 01 AUDIO\n"
                                 "    INDEX 01 00:00:00\n"
                                 "FILE \"03 Drei.wav\" WAVE\n"
                                 "  TRACK 02 AUDIO\n"
                                 "    PREGAP 00:02:00\n"
                                 "    INDEX 01 00:00:00\n"
                                 "    POSTGAP 00:01:00\n");
  ASSERT_EQ(silence.Tracks.size(), 2u);
  // A piece with an empty path is silence. PREGAP and POSTGAP both become such pieces around the
  // file's own, but only the one in front counts in Pregap.
  EXPECT_EQ(silence.Tracks[1].Pieces,
            (std::vector<SheetPiece>{{"", 0, 2 * kSec}, {c, 0, 6 * kSec}, {"", 0, kSec}}));
  EXPECT_EQ(silence.Tracks[1].Pregap, 2 * kSec);
  std::string noPostgap = Load("silence.cue");
  // Erases to the end of the text, which works because POSTGAP is the last line. It follows the
  // last track's sound, so no start depends on it and the comparison still holds.
  noPostgap.erase(noPostgap.find("    POSTGAP"));
  Store("pregap.cue", noPostgap);
  EXPECT_EQ(Starts(silence), CdrdaoStarts("pregap.cue"));
}

// What lies before track 1's first index is no track's: cdrdao leaves it
// out, and so do we, saying so.
TEST_F(SheetReadTest, AudioBeforeTheFirstIndexIsNamedAsLeftOut) {
  Wav("img.wav", 30 * kSec);
  const SheetDisc disc = Read("img.cue",
                              "FILE img.wav WAVE\n"
                              "  TRACK 01 AUDIO\n"
                              "    INDEX 01 00:00:33\n"
                              "  TRACK 02 AUDIO\n"
                              "    INDEX 01 00:10:00\n");
  // 33 sectors are left out in front, so track 2 starts at sector 750 - 33 = 717 and not at 750.
  EXPECT_EQ(Starts(disc), CdrdaoStarts("img.cue"));
  // The entry names the line of the INDEX, 3, and how much was left out.
  EXPECT_EQ(disc.Left,
            (std::vector<SheetLeft>{{3, "der Anfang der Datei vor dem ersten INDEX (00:00:33)"}}));
}

// A ripper's charset, whatever it is: Windows' ANSI (with „“ from
// 0x80..0x9F), UTF-8 with or without a byte order mark, UTF-16; and our own
// export's mix of UTF-8 names and Latin-1 texts.
TEST_F(SheetReadTest, EveryCharsetRippersWriteReadsRight) {
  // The name is stored as UTF-8 on disk. Each sheet below has to lead to this one file, whatever
  // bytes it spells the name with.
  Wav("Café.wav", 10 * kSec);
  const std::string utf8 =
      "TITLE \"Tänze „für“ Ölgötzen\"\nFILE \"Café.wav\" WAVE\n  TRACK 01 AUDIO\n"
      "    INDEX 01 00:00:00\n";
  // The byte order mark FF FE, low byte first; the loop writes its units in the same order.
  std::string utf16 = "\xFF\xFE";
  // Made a string first so that the literal's closing null is not encoded too. All its characters
  // lie below 0x10000, so each is one unit of two bytes: „ is U+201E and becomes 1E 20. A
  // character above that would need a surrogate pair, which this loop does not make.
  for (const char32_t c : std::u32string(U"TITLE \"Tänze „für“ Ölgötzen\"\nFILE \"Café.wav\" WAVE\n"
                                         U"  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n")) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  // The "ansi" case mixes charsets: its title is Windows-1252, its FILE line UTF-8, so the charset
  // cannot be settled once for the whole sheet. There the f of „für“ is written \x66 because a hex
  // escape takes in every hex digit that follows, and \x84f would be read as one escape.
  const struct {
    const char* name;
    std::string bytes;
    std::string title;
  } cases[] = {
      {"utf8", utf8, "Tänze „für“ Ölgötzen"},
      {"bom", "\xEF\xBB\xBF" + utf8, "Tänze „für“ Ölgötzen"},
      {"utf16", utf16, "Tänze „für“ Ölgötzen"},
      {"ansi",
       "TITLE \"T\xE4nze \x84\x66\xFCr\x93 \xD6lg\xF6tzen\"\n" + utf8.substr(utf8.find('\n') + 1),
       "Tänze „für“ Ölgötzen"},
      {"latin1 name",
       "TITLE \"T\xE4nze\"\nFILE \"Caf\xE9.wav\" WAVE\n  TRACK 01 AUDIO\n"
       "    INDEX 01 00:00:00\n",
       "Tänze"},
  };
  for (const auto& sheet : cases) {
    SCOPED_TRACE(sheet.name);
    const SheetDisc disc = Read(std::string(sheet.name) + ".cue", sheet.bytes);
    EXPECT_EQ(disc.Text.Title, sheet.title);
    ASSERT_EQ(disc.Tracks.size(), 1u);
    EXPECT_EQ(disc.Tracks[0].Pieces[0].Path, Path("Café.wav"));
  }
}

// Each refused naming the sheet and the line, nothing read.
TEST_F(SheetReadTest, BadCueSheetsAreRefusedNamingTheLine) {
  // The sheets lie in "cds", beside a file outside it.
  Wav("cds/a.wav", 10 * kSec);
  Wav("cds/sub/b.wav", 10 * kSec);
  Wav("outside.wav", 10 * kSec);
  const std::string track1 = "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
  std::string hundred = "FILE \"a.wav\" WAVE\n";
  for (int t = 1; t <= 100; ++t) {
    hundred += "  TRACK " + std::to_string(t) + " AUDIO\n    INDEX 01 " + (t < 11 ? "0" : "") +
               std::to_string(t - 1) + ":00:00\n";
  }
  // Borders worth keeping: an INDEX equal to the one before overlaps it, and 00:10:01 is one
  // sector behind a file of 10 seconds. A track without INDEX 01 is named by its TRACK line,
  // though that shows only at the next FILE. The case with a null character needs the s suffix, or
  // its text would end there.
  const BadSheet cases[] = {
      {"FILE \"../outside.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", 1,
       "liegt außerhalb des Ordners"},
      {"FILE \"sub/../../outside.wav\" WAVE\n", 1, "liegt außerhalb des Ordners"},
      {"FILE \"" + Path("outside.wav") + "\" WAVE\n", 1, "liegt außerhalb des Ordners"},
      {"FILE \"/etc/passwd\" BINARY\n", 1, "liegt außerhalb des Ordners"},
      {"FILE \"fehlt.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", 1,
       "„fehlt.wav“: nicht gefunden"},
      {track1 + "  TRACK 03 AUDIO\n    INDEX 01 00:05:00\n", 4, "TRACK „03“, erwartet 2"},
      {track1 + "  TRACK 02 AUDIO\n    INDEX 01 00:00:00\n", 5, "überschneiden sich"},
      {track1 + "  TRACK 02 AUDIO\n    INDEX 00 00:05:00\n    INDEX 01 00:04:00\n", 6,
       "überschneiden sich"},
      {track1 + "  TRACK 02 AUDIO\n    INDEX 01 00:10:01\n", 5,
       "INDEX bei 00:10:01 liegt hinter dem Ende von „a.wav“ (00:10:00)"},
      {track1 + "    INDEX 03 00:05:00\n", 4, "INDEX 03 folgt auf INDEX 01"},
      {track1 + "  TRACK 02 AUDIO\n    INDEX 02 00:05:00\n", 5, "INDEX 02 folgt auf TRACK"},
      {track1 + "  TRACK 02 AUDIO\nFILE \"sub/b.wav\" WAVE\n", 4, "Track 2 ohne INDEX 01"},
      {hundred, 200, "mehr als 99 Tracks"},
      {"  INDEX 01 00:00:00\n", 1, "„INDEX“ vor dem ersten TRACK"},
      {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:60:00\n", 3, "keine Zeit mm:ss:ff"},
      {track1 + "    FLAGS DCX\n", 4, "unbekannte Angabe „DCX“"},
      {track1 + "SPIELZEIT 3\n", 4, "unbekannter Eintrag „SPIELZEIT“"},
      {track1 + "    TITLE \"ohne Ende\n", 4, "ein Text ohne Ende"},
      {track1 + "    TITLE Zwei Wörter\n", 4, "braucht einen Text, nicht mehr"},
      {"FILE \"a.wav\" WAVE\nFILE \"sub/b.wav\" WAVE\n", 2, "in der kein INDEX liegt"},
      {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\0x\n"s, 3, "Nullzeichen"},
      {"CATALOG 12345\n", 1, "nicht 13 Ziffern"},
      {"REM nichts\n", 1, "kein TRACK"},
      {"FILE \"a.wav\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n", 1,
       "BINARY (rohe CD-Daten)"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Each sheet lies in "cds", so "../outside.wav" names a file that exists: it is refused for
    // where it lies, not for being missing.
    ExpectRefusedAtItsLine(cases[i], "cds/sheet" + std::to_string(i) + ".cue", "CUE-Datei ");
  }
}

// A rip compressed after ripping keeps its sheet: FLAC files named as WAVE
// are read by what they decode to; times of a file that is no CD audio's
// rate cannot be placed and are refused.
TEST_F(SheetReadTest, FlacFilesNamedAsWaveCountAsTheyDecode) {
  // Real samples and no hole, since this file is encoded below. The 3 odd frames show whether the
  // decoded length is exact.
  disctest::WriteCdWav(Path("rip.wav"), disctest::Pattern(10 * kSec + 3, 1));
  ASSERT_TRUE(testsupport::Encode(Path("rip.wav"), Path("Platte.flac")));
  ASSERT_TRUE(testsupport::Encode(Path("rip.wav"), Path("hoch.flac"), {"-ar", "48000"}));
  const SheetDisc disc = Read("flac.cue",
                              "FILE \"Platte.flac\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                              "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n");
  ASSERT_EQ(disc.Tracks.size(), 2u);
  // The end comes from the decoded length: 10 seconds and 3 frames less the 4 seconds before.
  EXPECT_EQ(disc.Tracks[1].Pieces,
            (std::vector<SheetPiece>{{Path("Platte.flac"), 4 * kSec, 6 * kSec + 3}}));
  EXPECT_THAT(Refusal("hoch.cue", "FILE hoch.flac WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"),
              HasSubstr("Zeile 1: „hoch.flac“: hat 48.000 Hz"));
}

// A link inside the folder is followed to where the file lies: out of the
// folder it is refused like a "..".
TEST_F(SheetReadTest, LinksLeadingOutOfTheFolderAreRefused) {
  Wav("elsewhere/x.wav", 10 * kSec);
  std::filesystem::create_directories(Path("cds"));
  // The name in the sheet has no "..", so only following the link shows that the file lies
  // elsewhere.
  std::filesystem::create_symlink(Path("elsewhere/x.wav"), Path("cds/x.wav"));
  EXPECT_THAT(Refusal("cds/link.cue", "FILE x.wav WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"),
              HasSubstr("Zeile 1: „x.wav“: führt aus dem Ordner der Datei hinaus"));
  std::filesystem::create_directories(Path("real"));
  Wav("real/y.wav", 10 * kSec);
  // Followed to its end, y.wav lies in "real" while the sheet is opened through "shown". Compared
  // with the folder's name as given it would seem to lie outside, so the folder has to be followed
  // as well.
  std::filesystem::create_directory_symlink(Path("real"), Path("shown"));
  Store("real/y.cue", "FILE y.wav WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n");
  EXPECT_EQ(ReadSheet(Path("shown/y.cue")).Tracks.size(), 1u);  // the folder itself a link
}

// What the disc cannot carry is named, by line; the rest is read.
TEST_F(SheetReadTest, WhatIsNotCarriedIsNamedByLine) {
  Wav("a.wav", 20 * kSec);
  const SheetDisc disc = Read("left.cue",
                              "CDTEXTFILE \"x.cdt\"\n"
                              "FILE \"a.wav\" WAVE\n"
                              "  TRACK 01 AUDIO\n"
                              "    FLAGS DCP 4CH\n"
                              "    INDEX 01 00:00:00\n"
                              "  TRACK 02 MODE1/2352\n"
                              "    INDEX 01 00:10:00\n"
                              "    GENRE \"Jazz\"\n");
  ASSERT_EQ(disc.Tracks.size(), 1u);
  // The data track is dropped but still ends the one before it: track 1 stops at second 10 and
  // does not run on to the file's end at 20.
  EXPECT_EQ(disc.Tracks[0].Pieces, (std::vector<SheetPiece>{{Path("a.wav"), 0, 10 * kSec}}));
  // One line per entry in the order of the sheet; a FLAGS line with two such flags gives two
  // entries.
  EXPECT_EQ(SheetLeftText(Path("left.cue"), disc.Left),
            "Aus der CUE-Datei " + Path("left.cue") +
                " übernimmt Sonelka nicht, was die CD noch nicht tragen kann:\n"
                "Zeile 1: CDTEXTFILE (CD-TEXT aus einer eigenen Datei)\n"
                "Zeile 4: FLAGS DCP (Kopiererlaubnis)\n"
                "Zeile 4: FLAGS 4CH (vier Kanäle)\n"
                "Zeile 6: Track 2 (MODE1/2352, kein Audio-Track)\n"
                "Zeile 8: CD-TEXT GENRE");
}

// Our own export's TOC file, with both pauses and Latin-1 CD-TEXT in octal,
// reads back as the titles it was made of.
TEST_F(SheetReadTest, ExportedTocReadsBackAsItsTitles) {
  std::filesystem::create_directories(Path("out"));
  // The first file already lies in the export folder and is used in place; the second lies outside
  // it and has quotes in its name.
  const std::vector<std::string> paths = {Wav("out/Walzer.wav", 5 * kSec + 100),
                                          Wav("Polka \"2\".wav", 6 * kSec)};
  for (const Pause pause : {Pause::TwoSeconds, Pause::None}) {
    ExportRequest request;
    request.Paths = paths;
    request.pause = pause;
    request.Folder = Path("out");
    request.CdText = {{"Tänze", "Kapelle Süd"}, {{"Walzer", "Anna"}, {"Polka", "Bob"}}};
    const ExportReport report = ExportDisc(request);
    ASSERT_TRUE(report.Ok) << report.Error;
    ASSERT_EQ(report.Files.size(), 2u);  // the name with a quote as a copy
    const SheetDisc disc = ReadSheet(Path("out/disc.toc"));
    EXPECT_EQ(disc.Text.Title, "Tänze");
    EXPECT_EQ(disc.Text.Performer, "Kapelle Süd");
    ASSERT_EQ(disc.Tracks.size(), 2u);
    EXPECT_EQ(disc.Tracks[1].Text.Title, "Polka");
    // The sound of all tracks in a row. Silence is skipped here, and the pause is checked by
    // Pregap instead.
    std::vector<SheetPiece> pieces;
    for (const SheetTrack& track : disc.Tracks)
      for (const SheetPiece& piece : track.Pieces)
        if (!piece.Path.empty()) pieces.push_back(piece);
    if (pause == Pause::TwoSeconds) {
      EXPECT_EQ(disc.Tracks[1].Pregap, 2 * kSec);
      // With a pause between them, each title's sound stays whole in its own track, the 100 odd
      // frames included.
      EXPECT_EQ(pieces, (std::vector<SheetPiece>{{paths[0], 0, 5 * kSec + 100},
                                                 {report.Files[1], 0, 6 * kSec}}));
    } else {
      // Gapless: a title's last samples open the next track.
      EXPECT_EQ(pieces, (std::vector<SheetPiece>{{paths[0], 0, 5 * kSec},
                                                 {paths[0], 5 * kSec, 100},
                                                 {report.Files[1], 0, 6 * kSec}}));
    }
    EXPECT_EQ(Starts(disc), CdrdaoStarts("out/disc.toc"));
  }
}

// A TOC file by hand: every statement that places sound or marks it.
TEST_F(SheetReadTest, HandWrittenTocWithPregapsIndexesAndCodes) {
  const std::string a = Wav("a.wav", 30 * kSec);
  // FILE and AUDIOFILE take a start and then a length, each as mm:ss:ff or as a count of frames:
  // 220500 is 5 seconds. \344 is octal for ä in Latin-1; the backslashes are doubled here so that
  // the sheet itself holds the escape.
  const SheetDisc disc = Read("hand.toc",
                              "CD_DA\n"
                              "CATALOG \"4006381123453\"  // EAN\n"
                              "CD_TEXT { LANGUAGE_MAP { 0 : EN 1:9 }\n"
                              "  LANGUAGE 0 { TITLE \"T\\344nze\" PERFORMER \"A \\\"B\\\"\" }\n"
                              "  LANGUAGE 1 { TITLE \"Dances\" } }\n"
                              "TRACK AUDIO\n"
                              "ISRC \"DEA123456789\"\n"
                              "PRE_EMPHASIS\n"
                              "FILE \"a.wav\" 0 00:10:00\n"
                              "INDEX 00:05:00\n"
                              "TRACK AUDIO\n"
                              "NO COPY\n"
                              "PREGAP 00:02:00\n"
                              "AUDIOFILE \"a.wav\" 00:10:00 220500\n"
                              "TRACK AUDIO\n"
                              "FILE \"a.wav\" 00:15:00 00:03:00\n"
                              "START\n"
                              "FILE \"a.wav\" 00:18:00\n"
                              "SILENCE 100\n");
  EXPECT_EQ(disc.Catalog, "4006381123453");
  EXPECT_EQ(disc.Text.Title, "Tänze");
  EXPECT_EQ(disc.Text.Performer, "A \"B\"");
  ASSERT_EQ(disc.Tracks.size(), 3u);
  EXPECT_EQ(disc.Tracks[0].Isrc, "DEA123456789");
  EXPECT_TRUE(disc.Tracks[0].PreEmphasis);
  EXPECT_EQ(disc.Tracks[0].Indexes, (std::vector<std::int64_t>{5 * kSec}));
  // PREGAP puts silence in front of the sound, and the 2 seconds count as the track's pregap.
  EXPECT_EQ(disc.Tracks[1].Pieces,
            (std::vector<SheetPiece>{{"", 0, 2 * kSec}, {a, 10 * kSec, 5 * kSec}}));
  EXPECT_EQ(disc.Tracks[1].Pregap, 2 * kSec);
  // The second FILE gives no length and so runs to the end: 30 - 18 = 12 seconds. SILENCE 100
  // counts frames, not sectors.
  EXPECT_EQ(
      disc.Tracks[2].Pieces,
      (std::vector<SheetPiece>{{a, 15 * kSec, 3 * kSec}, {a, 18 * kSec, 12 * kSec}, {"", 0, 100}}));
  // START without a time marks the place reached so far, so the 3 seconds of sound before it are
  // the pregap.
  EXPECT_EQ(disc.Tracks[2].Pregap, 3 * kSec);
  // Texts are taken from language 0; the block of language 1 is named by the line it starts on.
  EXPECT_EQ(disc.Left, (std::vector<SheetLeft>{{5, "CD-TEXT in Sprache 1"}}));
  EXPECT_EQ(Starts(disc), CdrdaoStarts("hand.toc"));
}

TEST_F(SheetReadTest, BadTocFilesAreRefusedNamingTheLine) {
  Wav("a.wav", 10 * kSec);
  std::string hundred;
  for (int t = 1; t <= 100; ++t) hundred += "TRACK AUDIO\nFILE \"a.wav\" 0\n";
  // 00:05:00 plus a length of 00:05:01 ends one sector behind the file. What can be judged only
  // once a track is complete, such as a START at its very end or a track of no length, is named by
  // the TRACK line, here 1; an INDEX is named by its own.
  const BadSheet cases[] = {
      {"TRACK AUDIO\nFILE \"../a.wav\" 0\n", 2, "liegt außerhalb des Ordners"},
      {"TRACK AUDIO\nFILE \"/etc/passwd\" 0\n", 2, "liegt außerhalb des Ordners"},
      {"TRACK AUDIO\nFILE \"b.wav\" 0\n", 2, "„b.wav“: nicht gefunden"},
      {"TRACK AUDIO\nFILE \"a.wav\" 00:05:00 00:05:01\n", 2, "hinter das Ende von „a.wav“"},
      {"TRACK AUDIO\nFILE \"a.wav\" 00:10:01\n", 2, "hinter das Ende von „a.wav“"},
      {"TRACK AUDIO\nFILE \"a.wav\" 0\nINDEX 00:05:00\nINDEX 00:04:00\n", 4,
       "Indexe überschneiden sich"},
      {"TRACK AUDIO\nFILE \"a.wav\" 0\nINDEX 00:11:00\n", 3, "INDEX liegt hinter dem Ende"},
      {"TRACK AUDIO\nFILE \"a.wav\" 0\nSTART 00:10:00\n", 1, "START liegt hinter dem Ende"},
      {"TRACK AUDIO\nFILE \"a.wav\" 0\nPREGAP 00:02:00\n", 3, "PREGAP nach dem Anfang"},
      {hundred, 199, "mehr als 99 Tracks"},
      {"TRACK AUDIO\nFILE \"a.wav\" 0\nLAUT 3\n", 3, "unbekannter Eintrag „LAUT“"},
      {"TRACK AUDIO\nFILE \"a.wav 0\n", 2, "ein Text ohne Ende"},
      {"TRACK AUDIO\nFILE \"a.wav\" 00:60:00\n", 2, "keine Zeit mm:ss:ff"},
      {"CD_DA\n", 1, "kein TRACK"},
      {"TRACK AUDIO\nSILENCE 0\n", 1, "ein Track ohne Ton"},
      {"CATALOG \"123\"\nTRACK AUDIO\nFILE \"a.wav\" 0\n", 1, "nicht 13 Ziffern"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    ExpectRefusedAtItsLine(cases[i], "sheet" + std::to_string(i) + ".toc", "TOC-Datei ");
  }
}

// The styles as the disc's titles: an image's tracks as ranges of it with
// their gaps as their own first frames, a gap in the previous file as that
// title's last frames, PREGAP as the pause; what no title carries is named.
TEST_F(SheetReadTest, TracksBecomeTitlesAsRangesOfTheirFiles) {
  const std::string image = Wav("img.wav", 60 * kSec);
  const std::string a = Wav("a.wav", 10 * kSec);
  const std::string b = Wav("b.wav", 8 * kSec);
  Store("img.cue",
        "CATALOG 4006381333931\nFILE img.wav WAVE\n TRACK 01 AUDIO\n  ISRC DE-A12-24-00001\n"
        "  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  FLAGS PRE\n  INDEX 00 00:18:00\n"
        "  INDEX 01 00:20:00\n  INDEX 02 00:30:00\n TRACK 03 AUDIO\n  ISRC XX\n"
        "  INDEX 01 00:40:00\n  POSTGAP 00:01:00\n");
  // Filled anew by each call, not added to: the second call below leaves it empty after two
  // entries from the first.
  std::vector<SheetLeft> left;
  const DiscChoices disc = ReadSheetChoices(Path("img.cue"), left);
  EXPECT_EQ(disc.Catalogue, "4006381333931");
  ASSERT_EQ(disc.Titles.size(), 3u);
  EXPECT_EQ(disc.Titles[0].Source, (TitleSource{image, 0, 18 * kSec}));
  // The hyphens of the written form are dropped.
  EXPECT_EQ(disc.Titles[0].Isrc, "DEA122400001");
  EXPECT_EQ(disc.Titles[1].Source, (TitleSource{image, 18 * kSec, 22 * kSec}));
  EXPECT_EQ(disc.Titles[1].PregapFrames, 2 * kSec);
  // Counted from the start of the title's range, unlike SheetTrack's indexes, which count from
  // INDEX 01: 30 - 18 = 12 seconds, where the track would say 10.
  EXPECT_EQ(disc.Titles[1].Indexes, (std::vector<std::int64_t>{12 * kSec}));
  // The gap is sound of the image and already lies in the range; a pause here would add it a
  // second time.
  EXPECT_EQ(disc.Titles[1].PauseSectors, 0);
  EXPECT_TRUE(disc.Titles[1].PreEmphasis);
  ASSERT_EQ(left.size(), 2u);
  // Both entries carry the line of TRACK 03, not those of the POSTGAP and the ISRC themselves.
  EXPECT_EQ(left[0], (SheetLeft{11, "Stille nach Track 3 (00:01:00)"}));
  EXPECT_EQ(left[1].Line, 11u);
  EXPECT_THAT(left[1].What, HasSubstr("ISRC „XX“"));

  Store("rip.cue",
        "FILE a.wav WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n"
        "  INDEX 00 00:08:00\nFILE b.wav WAVE\n  INDEX 01 00:00:00\nFILE a.wav WAVE\n"
        " TRACK 03 AUDIO\n  PREGAP 00:03:00\n  INDEX 01 00:00:00\n");
  const DiscChoices rip = ReadSheetChoices(Path("rip.cue"), left);
  EXPECT_TRUE(left.empty());
  ASSERT_EQ(rip.Titles.size(), 3u);
  // A title is one range of one file, so the gap cannot move to the title it leads into. The first
  // title keeps all 10 seconds, and NextPregapFrames says that its last 2 belong to the next
  // track's gap.
  EXPECT_EQ(rip.Titles[0].Source, (TitleSource{a, 0, 10 * kSec}));
  EXPECT_EQ(rip.Titles[0].NextPregapFrames, 2 * kSec);
  EXPECT_EQ(rip.Titles[1].Source, (TitleSource{b, 0, 8 * kSec}));
  // That gap is counted once, with the title before.
  EXPECT_EQ(rip.Titles[1].PregapFrames, 0);
  // PREGAP becomes a pause in sectors, not a piece of silence: 3 * 75 = 225.
  EXPECT_EQ(rip.Titles[2].PauseSectors, 3 * 75);
  EXPECT_EQ(rip.Titles[2].Source, (TitleSource{a, 0, 10 * kSec}));

  // whipper's hidden first track in a file of its own: named, left out.
  Wav("00 versteckt.wav", 20 * kSec);
  Store("hidden.cue",
        "FILE \"00 versteckt.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 00 00:00:00\n"
        "FILE a.wav WAVE\n  INDEX 01 00:00:00\n TRACK 02 AUDIO\n  INDEX 01 00:05:00\n");
  const DiscChoices hidden = ReadSheetChoices(Path("hidden.cue"), left);
  ASSERT_EQ(hidden.Titles.size(), 2u);
  // Track 1 is cut to its sound in a.wav, up to track 2 at second 5, with no pregap left from the
  // other file.
  EXPECT_EQ(hidden.Titles[0].Source, (TitleSource{a, 0, 5 * kSec}));
  EXPECT_EQ(hidden.Titles[0].PregapFrames, 0);
  // Named by the line of TRACK 01, with the file and its length of 20 seconds.
  EXPECT_EQ(
      left,
      (std::vector<SheetLeft>{{2,
                               "die versteckte Audio vor Track 1 in einer eigenen Datei („00 "
                               "versteckt.wav“, 00:20:00): sie kann nur in der Datei von Track 1 "
                               "liegen"}}));

  // A TOC track of two files is no title.
  Store("two.toc", "TRACK AUDIO\nFILE \"a.wav\" 0\nFILE \"b.wav\" 0\n");
  try {
    // ReadSheet accepts a track of several pieces, as the TOC written by hand shows; this stricter
    // step refuses it because a title's source is a single range.
    ReadSheetChoices(Path("two.toc"), left);
    ADD_FAILURE() << "gelesen";
  } catch (const Exception& refused) {
    EXPECT_THAT(refused.Message(), HasSubstr("two.toc, Zeile 1: Track 1 setzt sich aus Stücken"));
  }
}

}  // namespace
}  // namespace disc

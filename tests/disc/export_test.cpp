// The export checked with the real burner's tools: cdrdao reads the TOC and
// the CUE sheet to the layout's tracks and the titles' samples, cueprint
// (libcue) reads the CUE sheet's texts; bad input leaves nothing behind.
#include "disc/Export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "disc/ExportFixture.h"
#include "disc/detail/Export.h"

namespace disc {
namespace {

using disctest::RunTool;
using ::testing::HasSubstr;

class ExportTest : public disctest::ExportFolderTest {
 protected:
  ExportRequest Request(const std::vector<std::string>& paths, Pause pause) {
    ExportRequest request;
    request.Paths = paths;
    request.pause = pause;
    request.Folder = Path("out");
    request.CdText = ProposeCdText(paths, "Liste");
    return request;
  }
  std::vector<std::string> OutFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Path("out")))
      names.push_back(e.path().lexically_relative(Path("out")).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  DiscLayout LayoutOf(const std::vector<std::string>& paths, Pause pause) const {
    std::vector<DiscTitle> titles;
    for (const auto& p : paths)
      titles.push_back({TitleKind::CdAudio, CdFramesOf(*ProbeSource(p)), {}});
    return LayOut(titles, pause);
  }
};

constexpr std::int64_t k4s = 4 * 44100;

// Both sheets, both pauses: cdrdao counts the layout's sectors and writes
// the titles' samples where the layout puts them.
TEST_F(ExportTest, SheetsDescribeTheLayoutSampleForSample) {
  const std::vector<std::string> paths = {Title("a/01 Eins.wav", k4s + 1001, 1),
                                          Title("a/02 Zwei.wav", k4s + 588 * 3, 2),
                                          Title("b/Drei.wav", k4s + 7, 3)};
  for (const Pause pause : {Pause::TwoSeconds, Pause::None}) {
    SCOPED_TRACE(pause == Pause::None ? "keine Pause" : "2 s");
    const ExportReport report = ExportDisc(Request(paths, pause));
    ASSERT_TRUE(report.Ok) << report.Error;
    EXPECT_TRUE(report.Copies.empty());
    // A CUE burner pads every file to whole sectors: gapless only through the TOC.
    EXPECT_EQ(report.Notes.size(), pause == Pause::None ? 1u : 0u);
    const DiscLayout layout = LayoutOf(paths, pause);
    EXPECT_EQ(report.Sectors, layout.TotalSectors);

    const disctest::Ran size = RunTool({"cdrdao", "toc-size", "disc.toc"}, Path("out"));
    ASSERT_EQ(size.Status, 0) << size.Out;
    EXPECT_THAT(size.Out, HasSubstr("\n" + std::to_string(layout.TotalSectors - 150) + "\n"));
    const disctest::Ran test = RunTool({"cdrdao", "read-test", "disc.toc"}, Path("out"));
    EXPECT_EQ(test.Status, 0) << test.Out;

    // Tracks where the layout has them; the CUE sheet too where it can be exact.
    const disctest::Ran toc = RunTool({"cdrdao", "show-toc", "disc.toc"}, Path("out"));
    const auto tracks = disctest::ShownToc(toc.Out);
    ASSERT_EQ(tracks.size(), 3u) << toc.Out;
    for (std::size_t t = 0; t < 3; ++t) {
      EXPECT_EQ(tracks[t].Start, layout.Tracks[t].Start - 150) << t;
      EXPECT_EQ(tracks[t].Pregap, layout.Tracks[t].Pregap) << t;
    }
    const disctest::Ran cue = RunTool({"cdrdao", "show-toc", "disc.cue"}, Path("out"));
    ASSERT_EQ(cue.Status, 0) << cue.Out;
    if (pause == Pause::TwoSeconds) {
      const auto cueTracks = disctest::ShownToc(cue.Out);
      ASSERT_EQ(cueTracks.size(), 3u) << cue.Out;
      for (std::size_t t = 0; t < 3; ++t) EXPECT_EQ(cueTracks[t].Start, tracks[t].Start) << t;
    }

    // The samples cdrdao writes: each title's, then what the layout puts after it.
    std::vector<std::int16_t> expected;
    for (std::size_t t = 0; t < 3; ++t) {
      if (pause == Pause::TwoSeconds && t > 0) expected.resize(expected.size() + 150 * 588 * 2);
      const auto& s = samples_[paths[t]];
      expected.insert(expected.end(), s.begin(), s.end());
      if (pause == Pause::TwoSeconds || t == 2)
        expected.resize(expected.size() + static_cast<std::size_t>(layout.Tracks[t].Padding) * 2);
    }
    const auto shown = disctest::ShownData(Path("out"), "disc.toc");
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(layout.TotalSectors - 150) * 588 * 2);
    EXPECT_TRUE(shown == expected);
  }
  const std::string list = Load("out/disc.m3u8");
  EXPECT_THAT(list, HasSubstr(paths[0] + "\n"));
  EXPECT_EQ(OutFiles(), (std::vector<std::string>{"disc.cue", "disc.m3u8", "disc.toc"}));
  const mode_t umask = ::umask(022);
  ::umask(umask);
  EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(Path("out/disc.toc")).permissions()),
            0666 & ~umask);
}

TEST_F(ExportTest, CdTextReadsBackAsWrittenAndLatin1Only) {
  const std::vector<std::string> paths = {Title("Walzer.wav", k4s, 1), Title("Polka.wav", k4s, 2)};
  ExportRequest request = Request(paths, Pause::TwoSeconds);
  request.CdText = {{"Tänze für Ölgötzen", "Kapelle Süd"},
                    {{"Walzer in Á-Dur \\ 1", "Anna"}, {"Łódź „Polka“ – 2 €", "Bob"}}};
  const ExportReport report = ExportDisc(request);
  ASSERT_TRUE(report.Ok) << report.Error;
  EXPECT_THAT(report.Notes,
              testing::ElementsAre("CD-TEXT von Track 2: „Łódź „Polka“ – 2 €“ wird zu „Lódz "
                                   "\"Polka\" - 2 EUR“ (nur Latin-1)",
                                   HasSubstr("disc.cue trägt im CD-TEXT keine Anführungszeichen")));

  // cdrdao's own reading of the TOC's CD-TEXT, in Latin-1 bytes.
  const disctest::Ran cddb = RunTool({"toc2cddb", "disc.toc"}, Path("out"));
  ASSERT_EQ(cddb.Status, 0) << cddb.Out;
  EXPECT_THAT(cddb.Out,
              HasSubstr(detail::Latin1Of("DTITLE=Kapelle Süd / Tänze für Ölgötzen") + "\n"));
  EXPECT_THAT(cddb.Out, HasSubstr(detail::Latin1Of("TTITLE0=Walzer in Á-Dur \\ 1") + "\n"));
  EXPECT_THAT(cddb.Out, HasSubstr(detail::Latin1Of("TTITLE1=Lódz \"Polka\" - 2 EUR") + "\n"));

  // libcue's reading of the CUE sheet: the bytes a CUE burner copies into the
  // CD-TEXT packs, which the disc declares ISO-8859-1, as the TOC does.
  const disctest::Ran cue =
      RunTool({"cueprint", "-d", "%P|%T\\n", "-t", "%n|%p|%t\\n", "disc.cue"}, Path("out"));
  ASSERT_EQ(cue.Status, 0) << cue.Out;
  EXPECT_EQ(cue.Out, detail::Latin1Of("Kapelle Süd|Tänze für Ölgötzen") + "\n" +
                         detail::Latin1Of("1|Anna|Walzer in Á-Dur \\ 1") + "\n" +
                         detail::Latin1Of("2|Bob|Lódz 'Polka' - 2 EUR") + "\n");
}

TEST_F(ExportTest, CdTextPastItsPacksIsLeftOutWithANote) {
  const std::vector<std::string> paths = {Title("a.wav", k4s, 1), Title("b.wav", k4s, 2)};
  ExportRequest request = Request(paths, Pause::TwoSeconds);
  request.CdText.Tracks[0].Title = std::string(1600, 'x');
  request.CdText.Tracks[1].Title = std::string(1600, 'y');
  const ExportReport report = ExportDisc(request);
  ASSERT_TRUE(report.Ok) << report.Error;
  EXPECT_THAT(report.Notes, testing::ElementsAre(HasSubstr("Ohne CD-TEXT: der Text braucht 268")));
  EXPECT_THAT(Load("out/disc.toc"), testing::Not(HasSubstr("CD_TEXT")));
  EXPECT_THAT(Load("out/disc.cue"), testing::Not(HasSubstr("TITLE")));
  EXPECT_EQ(RunTool({"cdrdao", "show-toc", "disc.toc"}, Path("out")).Status, 0);

  request.CdText = {{"", ""}, {}};  // all empty: none written, nothing to note
  const ExportReport empty = ExportDisc(request);
  ASSERT_TRUE(empty.Ok) << empty.Error;
  EXPECT_TRUE(empty.Notes.empty());
  EXPECT_THAT(Load("out/disc.toc"), testing::Not(HasSubstr("CD_TEXT")));
}

// Names a sheet has to quote: read back by cdrdao (which opens them) and
// by libcue unchanged; paths outside the folder stay absolute.
TEST_F(ExportTest, AwkwardNamesRoundTripOrAreCopied) {
  const std::vector<std::string> paths = {Title("out/sub/Back\\slash Ä ö.wav", k4s, 1),
                                          Title("weit weg/  zwei  Leer.WAV", k4s, 2)};
  const ExportReport report = ExportDisc(Request(paths, Pause::None));
  ASSERT_TRUE(report.Ok) << report.Error;
  EXPECT_THAT(Load("out/disc.toc"), HasSubstr("FILE \"sub/Back\\134slash Ä ö.wav\" 0 "));
  EXPECT_THAT(Load("out/disc.toc"), HasSubstr("FILE \"" + paths[1] + "\" 0 "));
  for (const char* sheet : {"disc.toc", "disc.cue"}) {
    const disctest::Ran shown = RunTool({"cdrdao", "toc-size", sheet}, Path("out"));
    EXPECT_EQ(shown.Status, 0) << sheet << shown.Out;
  }
  const disctest::Ran cue = RunTool({"cueprint", "-d", "", "-t", "%f\\n", "disc.cue"}, Path("out"));
  EXPECT_EQ(cue.Out, "sub/Back\\slash Ä ö.wav\n" + paths[1] + "\n");

  // A quote: the sheets name a copy, whether or not the file needs converting.
  const std::string quoted = Title("Der \"Hit\".wav", k4s, 3);
  const std::string quoted48 = Path("Der \"Hit\" 48k.wav");
  disctest::WriteSound(quoted48, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                       std::vector<double>(5 * 48000 * 2));
  const ExportReport copied = ExportDisc(Request({paths[0], quoted, quoted48}, Pause::None));
  ASSERT_TRUE(copied.Ok) << copied.Error;
  EXPECT_EQ(copied.Copies, (std::vector<std::string>{Path("out/cd/02 Der _Hit_.wav"),
                                                     Path("out/cd/03 Der _Hit_ 48k.wav")}));
  EXPECT_EQ(copied.Files, (std::vector<std::string>{paths[0], copied.Copies[0], copied.Copies[1]}));
  EXPECT_THAT(Load("out/disc.m3u8"), HasSubstr("\n" + quoted48 + "\n"));
}

// Names a sheet cannot carry, as users' disks have them: a quote, a control
// character, and Latin-1 bytes from an old FAT disk or archive in the name
// and in a folder's name. Each is burnt from a CD-ready copy under a safe
// name, its samples unchanged; the list names the originals as they are.
TEST_F(ExportTest, NamesTheSheetsCannotCarryAreBurntFromCopiesUnderSafeNames) {
  const std::vector<std::string> paths = {
      Title("eins.wav", k4s, 1), Title("Der \"Hit\".wav", k4s, 2),
      Title("03 caf\xE9 cr\xE8me.wav", k4s + 5, 3), Title("Tab\there.wav", k4s, 4),
      Title("alt\xFC/Lied \xC3\xA4.wav", k4s, 5)};
  const ExportReport report = ExportDisc(Request(paths, Pause::TwoSeconds));
  ASSERT_TRUE(report.Ok) << report.Error;
  const std::vector<std::string> copies = {
      Path("out/cd/02 Der _Hit_.wav"), Path("out/cd/03 caf_ cr_me.wav"),
      Path("out/cd/04 Tab_here.wav"), Path("out/cd/05 Lied \xC3\xA4.wav")};
  EXPECT_EQ(report.Copies, copies);
  EXPECT_EQ(report.Files,
            (std::vector<std::string>{paths[0], copies[0], copies[1], copies[2], copies[3]}));
  EXPECT_THAT(report.Notes, testing::Contains(HasSubstr("wird als Kopie „cd/03 caf_ cr_me.wav“ "
                                                        "gebrannt: disc.toc und disc.cue können "
                                                        "seinen Namen nicht tragen")));
  EXPECT_EQ(std::count_if(report.Notes.begin(), report.Notes.end(),
                          [](const std::string& note) {
                            return note.find("wird als Kopie") != std::string::npos;
                          }),
            4);
  const disctest::Ran test = RunTool({"cdrdao", "read-test", "disc.toc"}, Path("out"));
  EXPECT_EQ(test.Status, 0) << test.Out;
  const disctest::Ran cue = RunTool({"cueprint", "-d", "", "-t", "%f\\n", "disc.cue"}, Path("out"));
  EXPECT_EQ(cue.Out, paths[0] +
                         "\ncd/02 Der _Hit_.wav\ncd/03 caf_ cr_me.wav\ncd/04 Tab_here.wav\n"
                         "cd/05 Lied \xC3\xA4.wav\n");
  for (std::size_t i = 1; i < paths.size(); ++i)
    EXPECT_EQ(disctest::ReadShorts(copies[i - 1]), samples_[paths[i]]) << copies[i - 1];
  const std::string list = Load("out/disc.m3u8");
  for (const std::string& path : paths) EXPECT_THAT(list, HasSubstr("\n" + path + "\n"));
}

// A 3-second track: cdrdao's read test fails on it, so the export refuses.
TEST_F(ExportTest, TrackUnderFourSecondsIsRefused) {
  const std::vector<std::string> paths = {Title("long.wav", k4s, 1),
                                          Title("short.wav", 3 * 44100, 2)};
  const ExportReport report = ExportDisc(Request(paths, Pause::TwoSeconds));
  EXPECT_FALSE(report.Ok);
  EXPECT_EQ(report.Error, "Eine CD erlaubt keinen Track unter 4 Sekunden; zu kurz: „" + paths[1] +
                              "“ (00:03:00)");
  EXPECT_TRUE(OutFiles().empty());

  const DiscLayout layout = LayoutOf(paths, Pause::TwoSeconds);
  Store("out/short.toc",
        detail::TocText(layout, {{paths[0], k4s}, {paths[1], 3 * 44100}}, nullptr));
  const disctest::Ran test = RunTool({"cdrdao", "read-test", "short.toc"}, Path("out"));
  EXPECT_NE(test.Status, 0) << test.Out;
  EXPECT_THAT(test.Out, HasSubstr("Track 2: Length is shorter than 4 seconds"));
}

// Whatever goes wrong, the folder keeps nothing of the export and a file
// of an earlier one stays as it was.
TEST_F(ExportTest, BadInputLeavesNothingBehind) {
  const std::string good = Title("good.wav", k4s, 1);
  const std::string gone = Title("gone.wav", k4s, 2);
  const std::string rate48 = Path("48k.wav");
  disctest::WriteSound(rate48, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                       disctest::Sine(48000, 5 * 48000, 2, 1000, 0.5));
  Store("out/disc.toc", "earlier");
  std::filesystem::remove(gone);
  struct Case {
    const char* what;
    ExportRequest request;
    std::string error;
  };
  ExportRequest changed = Request({good, rate48}, Pause::None);
  changed.Frames = {k4s, 5 * 48000};
  ExportRequest noFolder = Request({good}, Pause::None);
  noFolder.Folder = Path("nirgends");
  const std::vector<Case> cases = {
      {"vanished", Request({good, gone}, Pause::None),
       "Titel „" + gone +
           "“ ist nicht mehr da (nicht gefunden); er wurde gelöscht oder verschoben, seit er in "
           "die Liste kam"},
      {"changed", changed,
       "Titel „" + rate48 +
           "“ hat sich geändert, seit er in die Liste kam (jetzt 00:05:00 lang "
           "statt 00:05:33)"},
      {"no folder", noFolder, "Der Exportordner „" + Path("nirgends") + "“ existiert nicht"},
      {"not a sound", Request({good, Path("out/disc.toc")}, Pause::None),
       "Titel „" + Path("out/disc.toc") + "“ lässt sich nicht als Audiodatei lesen"},
  };
  for (const Case& c : cases) {
    const ExportReport report = ExportDisc(c.request);
    EXPECT_FALSE(report.Ok) << c.what;
    EXPECT_EQ(report.Error, c.error) << c.what;
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"disc.toc"}) << c.what;
    EXPECT_EQ(Load("out/disc.toc"), "earlier");
  }

  // A folder that fills up while the copy is written (a file size limit
  // stands in for the full disk).
  const std::string before = Load("48k.wav");
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 300000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const ExportReport full = ExportDisc(Request({good, rate48}, Pause::None));
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(full.Ok);
  EXPECT_THAT(full.Error, HasSubstr("Die CD-Kopie „" + Path("out/cd/02 48k.wav") +
                                    "“ kann nicht geschrieben werden: "));
  EXPECT_EQ(OutFiles(), std::vector<std::string>{"disc.toc"});
  EXPECT_EQ(Load("48k.wav"), before);

  // A name in the folder that cannot be replaced: found only at the end.
  std::filesystem::remove(Path("out/disc.toc"));
  std::filesystem::create_directory(Path("out/disc.toc"));
  const ExportReport blocked = ExportDisc(Request({good, rate48}, Pause::None));
  EXPECT_FALSE(blocked.Ok);
  EXPECT_THAT(blocked.Error,
              HasSubstr("„" + Path("out/disc.toc") + "“ kann nicht geschrieben werden: "));
  EXPECT_EQ(OutFiles(), std::vector<std::string>{"disc.toc"});
  std::filesystem::remove(Path("out/disc.toc"));
  Store("out/disc.toc", "earlier");

  // Cancelled halfway through the copy.
  int calls = 0;
  const ExportReport cancelled =
      ExportDisc(Request({good, rate48}, Pause::None), [&](double) { return ++calls < 3; });
  EXPECT_TRUE(cancelled.Cancelled);
  EXPECT_FALSE(cancelled.Ok);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(OutFiles(), std::vector<std::string>{"disc.toc"});
  EXPECT_EQ(Load("out/disc.toc"), "earlier");
}

// What a disc can hold: past 99 tracks refused, past 80 minutes noted.
TEST_F(ExportTest, DiscLimits) {
  std::vector<std::string> paths;
  for (int i = 0; i < 100; ++i) {
    paths.push_back(Path(std::to_string(i) + ".wav"));
    disctest::WriteSparseCdWav(paths.back(), 50 * 44100);  // 83 min for the first 100
  }
  const ExportReport tooMany = ExportDisc(Request(paths, Pause::None));
  EXPECT_EQ(tooMany.Error, "Die Liste hat 100 Titel; eine CD fasst höchstens 99 Tracks");
  EXPECT_TRUE(OutFiles().empty());
  paths.resize(99);
  const ExportReport past80 = ExportDisc(Request(paths, Pause::None));
  ASSERT_TRUE(past80.Ok) << past80.Error;
  EXPECT_EQ(past80.Notes, std::vector<std::string>{"Die CD wird 82:32:00 lang, mehr als die 80 "
                                                   "Minuten eines üblichen Rohlings"});
  const disctest::Ran size = RunTool({"cdrdao", "toc-size", "disc.toc"}, Path("out"));
  EXPECT_THAT(size.Out, HasSubstr("\n" + std::to_string(past80.Sectors - 150) + "\n"));
}

// A "cd" in the folder that is a link, as one may lie in a folder others
// can write to or in a tree copied from elsewhere: the copies would land in
// its target. Followed where it stays inside the folder; else refused before
// anything is written, and nothing goes through it.
TEST_F(ExportTest, CopyFolderThatLinksOutOfTheFolderIsRefused) {
  const std::string good = Title("good.wav", k4s, 1);
  const std::string rate48 = Path("48k.wav");
  disctest::WriteSound(rate48, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 2,
                       std::vector<double>(5 * 48000 * 2));
  std::filesystem::create_directories(Path("anderswo"));
  std::filesystem::create_directories(Path("out/kopien"));
  const std::string link = Path("out/cd");
  const std::string ask = "; bitte den Verweis entfernen oder einen anderen Exportordner wählen";
  struct Case {
    std::string target;
    std::string error;  // empty: followed
  };
  const std::string outside = "Der Ordner „" + link + "“ ist ein Verweis auf „" +
                              std::filesystem::canonical(Path("anderswo")).string() +
                              "“ außerhalb des Exportordners: die CD-fertigen Kopien würden dort "
                              "landen" +
                              ask;
  const Case cases[] = {
      {"../anderswo", outside},
      {Path("anderswo/"), outside},
      {"fehlt", "Der Ordner „" + link +
                    "“ ist ein Verweis auf „fehlt“, der ins Leere führt (nicht "
                    "gefunden)" +
                    ask},
      {"kopien", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::filesystem::remove(link);
    std::filesystem::create_directory_symlink(c.target, link);
    const ExportReport report = ExportDisc(Request({good, rate48}, Pause::None));
    EXPECT_TRUE(std::filesystem::is_empty(Path("anderswo")));
    if (!c.error.empty()) {
      EXPECT_FALSE(report.Ok);
      EXPECT_EQ(report.Error, c.error);
      EXPECT_EQ(OutFiles(), (std::vector<std::string>{"cd", "kopien"}));
      EXPECT_TRUE(std::filesystem::is_symlink(link));
      continue;
    }
    ASSERT_TRUE(report.Ok) << report.Error;
    EXPECT_EQ(report.Copies, std::vector<std::string>{Path("out/cd/02 48k.wav")});
    EXPECT_TRUE(std::filesystem::exists(Path("out/kopien/02 48k.wav")));
    EXPECT_EQ(RunTool({"cdrdao", "read-test", "disc.toc"}, Path("out")).Status, 0);
  }
}

TEST_F(ExportTest, RefusesToOverwriteATitle) {
  const std::string inside = Title("out/disc.m3u8", k4s, 1);  // a WAV file by any other name
  const ExportReport report = ExportDisc(Request({inside}, Pause::None));
  EXPECT_FALSE(report.Ok);
  EXPECT_EQ(report.Error, "Der Export würde den Titel „" + inside +
                              "“ überschreiben; bitte einen anderen Ordner wählen");
  EXPECT_EQ(OutFiles(), std::vector<std::string>{"disc.m3u8"});
}

}  // namespace
}  // namespace disc

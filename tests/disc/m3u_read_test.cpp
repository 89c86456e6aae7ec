// Reading playlists from bytes: line ends, comments, relative and absolute
// paths, URLs, charsets and garbage; what was skipped and its message.
#include <gtest/gtest.h>
#include <langinfo.h>
#include <sys/stat.h>

#include <algorithm>

#include "disc/M3u.h"
#include "disc/TempFolder.h"
#include "platform/Exception.h"

namespace disc {
namespace {

// Tests that parse bytes directly pass this only as the list's own path: relative entries resolve
// against its folder, so expected paths begin with /m/lists/.
const std::string kList = "/m/lists/x.m3u8";

struct ReadCase {
  const char* name;
  // A std::string, not a C string, because some rows hold NUL bytes; those rows give the length
  // too, since a bare literal would end at its first NUL.
  std::string bytes;
  std::vector<std::string> paths;
  std::vector<std::pair<std::size_t, SkipReason>> skipped;  // line, reason
  std::string charset = "UTF-8";
};

// Some rows pin down how little a path is changed. Only one leading "./" goes, so "././b.wav"
// keeps the second, and ".." stays unresolved. In file URLs %C3%A4 decodes to ä, but the
// incomplete "%2." and the invalid "%zz" stay as written. A host other than localhost makes the
// entry a skipped Url.
std::vector<ReadCase> ReadCases() {
  using enum SkipReason;
  return {
      {"crlf, directives, blank lines",
       "#EXTM3U\r\n#EXTINF:12,A\r\na.wav\r\n\r\n   \t\r\n# comment\r\n/abs/b.wav\r\n",
       {"/m/lists/a.wav", "/abs/b.wav"},
       {}},
      {"lone cr and no final line end",
       "a.wav\rb.wav\n\nc.wav",
       {"/m/lists/a.wav", "/m/lists/b.wav", "/m/lists/c.wav"},
       {}},
      {"byte order mark", "\xEF\xBB\xBF#EXTM3U\na.wav\n", {"/m/lists/a.wav"}, {}},
      {"relative forms",
       "./a.wav\n././b.wav\n../up/c.wav\nsub/d e.wav\n",
       {"/m/lists/a.wav", "/m/lists/./b.wav", "/m/lists/../up/c.wav", "/m/lists/sub/d e.wav"},
       {}},
      {"file URLs",
       "file:///x/%C3%A4%20y.wav\nfile://localhost/x/a.wav\nFILE:///x/B.wav\nfile:/x/c%2.wav\n"
       "file:///x/%zz.wav\n",
       {"/x/ä y.wav", "/x/a.wav", "/x/B.wav", "/x/c%2.wav", "/x/%zz.wav"},
       {}},
      {"other URLs and remote files",
       "http://radio/stream\nhttps://a/b.wav\nfile://server/x.wav\nfile://\nsmb://h/"
       "a.wav\nok.wav\n",
       {"/m/lists/ok.wav"},
       {{1, Url}, {2, Url}, {3, Url}, {4, Url}, {5, Url}}},
      {"not URLs",
       "C:\\music\\a.wav\nmy file: x.wav\n1http://x\n",
       {"/m/lists/C:\\music\\a.wav", "/m/lists/my file: x.wav", "/m/lists/1http://x"},
       {}},
      {"NUL bytes",
       std::string("a\0b.wav\nfile:///a%00b\nc.wav\nfile:/x%00\n", 39),
       {"/m/lists/c.wav"},
       {{1, NotAPath}, {2, NotAPath}, {4, NotAPath}}},
      {"line of 100 KB",
       "a.wav\n" + std::string(100'000, 'x') + "\nb.wav\n",
       {"/m/lists/a.wav", "/m/lists/b.wav"},
       {{2, TooLong}}},
      {"latin-1 list", "\xe4.wav\n", {"/m/lists/ä.wav"}, {}, "ISO-8859-1"},
      {"a byte order mark wins over the charset",
       "\xEF\xBB\xBF\xc3\xa4.wav\n",
       {"/m/lists/ä.wav"},
       {},
       "ISO-8859-1"},
      {"invalid UTF-8 is kept as bytes",
       "\xff\xfe.wav\n\xc3.wav\n",
       {"/m/lists/\xff\xfe.wav", "/m/lists/\xc3.wav"},
       {}},
      {"not ASCII in an ASCII locale is kept as bytes",
       "\xe4.wav\n",
       {"/m/lists/\xe4.wav"},
       {},
       "ANSI_X3.4-1968"},
      {"a charset iconv does not know", "\xe4.wav\n", {"/m/lists/\xe4.wav"}, {}, "NO-SUCH-SET"},
      {"binary garbage",
       std::string("\x00\x01\x02\n\x7f\xff\n\x1b[0m\n", 11),
       {"/m/lists/\x7f\xff", "/m/lists/\x1b[0m"},
       {{1, NotAPath}}},
      {"empty", "", {}, {}},
  };
}

TEST(M3uReadTest, Table) {
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.name);
    const M3uList list = ParseM3u(c.bytes, kList, c.charset);
    EXPECT_EQ(list.Paths, c.paths);
    // Only line and reason are compared with the table; the text is held to general rules in the
    // loop, so rows need not spell it out.
    std::vector<std::pair<std::size_t, SkipReason>> skipped;
    for (const SkippedLine& s : list.Skipped) {
      skipped.emplace_back(s.Line, s.Reason);
      // The row with 100,000 x in one line is the one that would break this if the text were kept
      // whole.
      EXPECT_LE(s.Text.size(), 123u);  // cut for a message
      // The explicit length 3 keeps the NUL in the set of characters searched for; without it the
      // string would end before the NUL. None of the three may stay, as each text is shown within
      // one line of a message.
      EXPECT_EQ(s.Text.find_first_of(std::string("\n\r\0", 3)), std::string::npos);
    }
    EXPECT_EQ(skipped, c.skipped);
  }
}

TEST(M3uReadTest, RelativeToWhereTheListLies) {
  // The folder of a list in the root is "/", so joining must not give "//a.wav".
  EXPECT_EQ(ParseM3u("a.wav\n", "/top.m3u", "UTF-8").Paths, std::vector<std::string>{"/a.wav"});
  EXPECT_EQ(ParseM3u("a.wav\n", "/m/x.m3u", "UTF-8").Paths, std::vector<std::string>{"/m/a.wav"});
}

TEST(M3uReadTest, HundredThousandLines) {
  std::string bytes = "#EXTM3U\n";
  for (int i = 0; i < 100'000; ++i) bytes += "#EXTINF:1,t\nt" + std::to_string(i) + ".wav\n";
  bytes += "http://last\n";
  const M3uList list = ParseM3u(bytes, kList, "UTF-8");
  ASSERT_EQ(list.Paths.size(), 100'000u);
  EXPECT_EQ(list.Paths.back(), "/m/lists/t99999.wav");
  ASSERT_EQ(list.Skipped.size(), 1u);
  // One header line, two lines for each of 100,000 titles, then the URL: 1 + 200,000 + 1.
  EXPECT_EQ(list.Skipped[0].Line, 200'002u);
}

// The ending is matched without regard to case. A plain .m3u has no fixed charset and takes that
// of the current locale, so the test asks the system for it instead of naming one.
TEST(M3uReadTest, CharsetByName) {
  EXPECT_EQ(M3uCharset("/a/b.M3U8"), "UTF-8");
  EXPECT_EQ(M3uCharset("/a/b.m3u"), std::string(nl_langinfo(CODESET)));
}

TEST(M3uReadTest, SkippedMessage) {
  EXPECT_EQ(SkippedText({}), "");
  EXPECT_EQ(SkippedText({{3, SkipReason::Url, "http://radio/stream"}}),
            "1 Eintrag der Abspielliste wurde übersprungen:\n"
            "Zeile 3: http://radio/stream (keine Datei auf diesem Rechner)");
  std::string bytes(2, '\0');
  for (int i = 0; i < 2'500; ++i) bytes += "\nhttp://h/" + std::to_string(i);
  bytes += '\n' + std::string(5000, 'y');
  const M3uList list = ParseM3u(bytes, kList, "UTF-8");
  ASSERT_EQ(list.Skipped.size(), 2'502u);
  const std::string text = SkippedText(list.Skipped);
  // The inner find gives the first line end and the outer one the second, so this cuts out the
  // heading and the first entry.
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1)),
            "2.502 Einträge der Abspielliste wurden übersprungen:\n"
            "Zeile 1: ?? (kein Dateipfad)");
  // Ten entries are spelled out, which leaves 2,502 - 10 = 2,492.
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), "… und 2.492 weitere");
  // Heading, ten entries and the closing line are 12 lines with 11 line ends between them.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11);
}

class M3uReadFileTest : public disctest::TempFolderTest {};

TEST_F(M3uReadFileTest, UnreadableListsRaiseNamingTheFile) {
  const std::string missing = Path("none.m3u8");
  try {
    ReadM3u(missing);
    // Reached only if nothing was thrown; without it a silent success would pass.
    ADD_FAILURE();
  } catch (const Exception& e) {
    // rfind from position 0 can match only at the start, so this checks the beginning of the
    // message and leaves the reason after it open.
    EXPECT_EQ(e.Message().rfind("Abspielliste " + missing + " kann nicht gelesen werden: ", 0), 0u);
  }
  // A plain open of a FIFO for reading waits for a writer, and none ever comes here, so a reader
  // that opens it that way would hang the test.
  ASSERT_EQ(::mkfifo(Path("fifo.m3u").c_str(), 0600), 0);
  EXPECT_THROW(ReadM3u(Path("fifo.m3u")), Exception);  // returns at once, never blocks
  // Linux lets a folder be opened read-only and fails only at the read, so an error check on the
  // open alone would miss it.
  EXPECT_THROW(ReadM3u(dir_), Exception);
}

}  // namespace
}  // namespace disc

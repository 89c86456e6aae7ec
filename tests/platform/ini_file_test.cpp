/*
 * Checks reading and writing of INI entries on real files in a temporary folder. The tests store
 * raw bytes, call the two profile functions, and compare the value returned or the exact bytes
 * left in the file. A read that finds no entry yields the caller's default; a refused or failed
 * write returns false, which TIniFile turns into an Exception with a message. Reader and writer
 * are also run against each other, since quoting by the one must be undone by the other.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;
using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  // Names the file without creating it; tests that need one call Store first.
  void SetUp() override { path_ = dir_ + "/QEL_PLAY.INI"; }

  // Binary mode keeps CR, LF and NUL bytes as given. The temporary stream closes at the end of the
  // statement, so the content is in the file before the next call reads it.
  void Store(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  // A file that cannot be opened gives an empty string, the same as an empty file.
  std::string Load() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // Full paths in no particular order; used to notice files a write leaves behind.
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().string());
    return names;
  }

  // Must stay declared before dir_, whose initialiser asks it for its path.
  testsupport::TempFolder folder_{"sonelka-ini"};
  std::string dir_ = folder_.Path();
  std::string path_;
};

struct ReadCase {
  const char* name;
  std::optional<std::string> content;  // nullopt: no file
  const char* section;
  const char* key;
  std::string expected;
};

TEST_F(IniFileTest, ReadsAsTheWindowsFunctionsDo) {
  const std::string longValue(2000, 'x');
  // The default DEF is no stored value in any case, so the empty result for "k=" proves that the
  // entry was found. Names match without regard to case, so [S] and [s] count as the same section
  // and the first entry, 1, wins.
  const ReadCase cases[] = {
      {"missing file", std::nullopt, "LastFile", "Pfad", "DEF"},
      {"missing section", "[Other]\nPfad=/a\n", "LastFile", "Pfad", "DEF"},
      {"missing key", "[LastFile]\nPfade=/a\n", "LastFile", "Pfad", "DEF"},
      {"names without regard to case", "[lASTfILE]\nPFAD=/a\n", "LastFile", "Pfad", "/a"},
      {"blanks around names and values", "  [ LastFile ]  \n \tPfad  = \t/a b  \n", "LastFile",
       "Pfad", "/a b"},
      {"CRLF lines", "[LastFile]\r\nPfad=/a\r\n", "LastFile", "Pfad", "/a"},
      {"no final newline", "[LastFile]\nPfad=/a", "LastFile", "Pfad", "/a"},
      {"first of two entries and sections", "[S]\nk=1\nk=2\n[s]\nk=3\n", "S", "k", "1"},
      {"key of another section", "[A]\nk=1\n[S]\nx=2\n", "S", "k", "DEF"},
      {"line without equals sign is no entry", "[S]\nk\nk=2\n", "S", "k", "2"},
      {"empty value", "[S]\nk=\n", "S", "k", ""},
      {"equals sign inside the value", "[S]\nk=a=b\n", "S", "k", "a=b"},
      {"quotes around the value", "[S]\nk=\" a \"\n", "S", "k", " a "},
      {"cut to 1023 characters", "[S]\nk=" + longValue + "\n", "S", "k", longValue.substr(0, 1023)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases share one path; without this a "missing file" case could see the content of an earlier
    // one. Removing an absent file is no error.
    fs::remove(path_);
    if (c.content) Store(*c.content);
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "DEF", path_), c.expected);
  }
}

struct WriteCase {
  const char* name;
  std::optional<std::string> before;  // nullopt: no file
  const char* value;
  std::string after;
};

TEST_F(IniFileTest, WriteChangesOnlyItsEntry) {
  // A replaced line is written anew with the caller's spelling and no blanks: "pfad=/old" becomes
  // "Pfad=/a", while the header keeps its own case. A new key goes before the blank line that ends
  // a section, and added lines take over the file's CRLF.
  const WriteCase cases[] = {
      {"creates the file", std::nullopt, "/a", "[LastFile]\nPfad=/a\n"},
      {"empty file", "", "/a", "[LastFile]\nPfad=/a\n"},
      {"new section at the end mends the last line", "[A]\nx=1", "/a",
       "[A]\nx=1\n[LastFile]\nPfad=/a\n"},
      {"replaces the entry found without regard to case", "[lastfile]\npfad=/old\nz=1\n", "/a",
       "[lastfile]\nPfad=/a\nz=1\n"},
      {"new key behind the section's last entry", "[LastFile]\nx=1\n\n[B]\ny=2\n", "/a",
       "[LastFile]\nx=1\nPfad=/a\n\n[B]\ny=2\n"},
      {"header without newline", "[LastFile]", "/a", "[LastFile]\nPfad=/a\n"},
      {"CRLF file keeps CRLF", "[LastFile]\r\nx=1\r\nPfad = /old \r\n", "/a",
       "[LastFile]\r\nx=1\r\nPfad=/a\r\n"},
      {"new key in a CRLF section", "[LastFile]\r\nx=1", "/a", "[LastFile]\r\nx=1\r\nPfad=/a\r\n"},
      {"empty value is an entry", "[LastFile]\nPfad=/old\n", "", "[LastFile]\nPfad=\n"},
      {"blank at the end is quoted", std::nullopt, "/a ", "[LastFile]\nPfad=\"/a \"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path_);
    if (c.before) Store(*c.before);
    ASSERT_TRUE(WritePrivateProfileString("LastFile", "Pfad", c.value, path_));
    EXPECT_EQ(Load(), c.after);
  }
}

TEST_F(IniFileTest, GarbageAroundTheSectionIsReadPastAndKeptByteForByte) {
  // The length 8 is given because the literal starts with a NUL byte, where a plain C string would
  // end. The first two lines end in a bare LF and the rest in CRLF.
  const std::string head = std::string("\0\xff\xfe[\x01=\x02\n", 8) + std::string(100 * 1024, 'z') +
                           "\nno equals sign here\r\n[Other]\r\nPfad=other\r\n[LastFile]\r\n"
                           "junk line\r\n";
  const std::string tail = "after=1";  // no final newline
  Store(head + "Pfad = /old \r\n" + tail);

  EXPECT_EQ(GetPrivateProfileString("LastFile", "Pfad", "", path_), "/old");
  EXPECT_EQ(GetPrivateProfileString("Other", "Pfad", "", path_), "other");
  EXPECT_EQ(GetPrivateProfileString("LastFile", "after", "", path_), "1");

  // Only the Pfad line changes: the blanks around its equals sign and at its end go, its CRLF
  // stays.
  ASSERT_TRUE(WritePrivateProfileString("LastFile", "Pfad", "/new", path_));
  EXPECT_EQ(Load(), head + "Pfad=/new\r\n" + tail);
  // The section is found despite the lower case. Its last line has no newline, so a CRLF is added
  // there before the new entry; the next write can then append its section directly.
  ASSERT_TRUE(WritePrivateProfileString("lastfile", "Neu", "x", path_));
  EXPECT_EQ(Load(), head + "Pfad=/new\r\n" + tail + "\r\nNeu=x\r\n");
  ASSERT_TRUE(WritePrivateProfileString("Third", "k", "v", path_));
  EXPECT_EQ(Load(), head + "Pfad=/new\r\n" + tail + "\r\nNeu=x\r\n[Third]\r\nk=v\r\n");
}

TEST_F(IniFileTest, ValuesComeBackAsWritten) {
  // The reader trims outer blanks and strips a pair of quotes, so " /lead", "/trail " and a value
  // already in quotes survive only if the writer protects them. The default DEF keeps a stored
  // empty value apart from a missing entry.
  const std::string values[] = {"",  "/a b",   " /lead", "/trail ",    "\"q\"",
                                "'", "\"open", "a=b;c",  "/tmp/Grüße", "[x]"};
  for (const auto& value : values) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(WritePrivateProfileString("LastFile", "Pfad", value, path_));
    EXPECT_EQ(GetPrivateProfileString("LastFile", "Pfad", "DEF", path_), value);
  }
}

// The cut stays on a character boundary, but moves back only for a character
// that straddles the limit.
TEST_F(IniFileTest, LongValuesAreCutAtTheLimit) {
  // 600 characters of two bytes make 1200 bytes. The limit of 1023 falls inside the 512th, so 511
  // whole characters, 1022 bytes, remain.
  std::string umlauts;
  for (int i = 0; i < 600; ++i) umlauts += "ä";
  // With 1019 letters the four-byte character ends exactly at 1023 and stays; with 1020 it would
  // reach 1024, so the cut moves back to 1020. Lone continuation bytes have no lead byte to move
  // back to and are cut at 1023.
  const std::string a1019(1019, 'a'), a1020(1020, 'a'), smiley = "\xF0\x9F\x98\x80";
  const struct {
    const char* name;
    std::string value;
    std::size_t kept;
  } cases[] = {
      {"two-byte characters", umlauts, 1022},
      {"four-byte character ending at the limit", a1019 + smiley + "bbb", 1023},
      {"four-byte character across the limit", a1020 + smiley + "bbb", 1020},
      {"bytes that form no character", std::string(1500, '\x80'), 1023},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WritePrivateProfileString("LastFile", "Pfad", c.value, path_));
    EXPECT_EQ(GetPrivateProfileString("LastFile", "Pfad", "", path_), c.value.substr(0, c.kept));
  }
}

TEST_F(IniFileTest, RefusesWhatWouldBreakTheLineStructure) {
  Store("[LastFile]\nPfad=/a\n");
  // Written as it stands, this value would add a second section and a second Pfad entry.
  EXPECT_FALSE(WritePrivateProfileString("LastFile", "Pfad", "/a\n[LastFile]\nPfad=/etc", path_));
  EXPECT_FALSE(WritePrivateProfileString("LastFile", "Pfad", "/a\r", path_));
  // Reading splits at the first equals sign, so this key would come back as "Pf" with the value
  // "ad=/b". A closing bracket in the section name would likewise end the header early.
  EXPECT_FALSE(WritePrivateProfileString("LastFile", "Pf=ad", "/b", path_));
  EXPECT_FALSE(WritePrivateProfileString("Last]File", "Pfad", "/b", path_));
  EXPECT_EQ(Load(), "[LastFile]\nPfad=/a\n");
}

TEST_F(IniFileTest, WriteLeavesNoStrayFileAndKeepsTheMode) {
  Store("[LastFile]\nPfad=/a\n");
  // Differs from 0644 and 0600, the usual modes of new files, so a write that swaps in a new file
  // without copying the mode shows up.
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(WritePrivateProfileString("LastFile", "Pfad", "/b" + std::to_string(i), path_));
  // One entry after three writes: a temporary file left behind would be a second.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{path_});
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, WriteThroughALinkUpdatesTheFileItNames) {
  const std::string real = dir_ + "/real.ini";
  std::ofstream(real) << "[A]\nx=1\n";
  // Renaming a new file onto path_ would replace the link itself and leave real.ini without the
  // entry; both are checked below.
  ASSERT_EQ(::symlink(real.c_str(), path_.c_str()), 0);
  ASSERT_TRUE(WritePrivateProfileString("LastFile", "Pfad", "/a", path_));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(GetPrivateProfileString("LastFile", "Pfad", "", real), "/a");
}

// Tests run as root, so permission bits would not stop a write: these paths
// fail for every user.
TEST_F(IniFileTest, FailedWriteRaisesTheMessageAndChangesNothing) {
  std::ofstream(dir_ + "/plain") << "not a folder";
  fs::create_directory(dir_ + "/folder.ini");
  // Three ways to fail: the parent is a file, the parent is missing, the target itself is a
  // folder.
  const std::string paths[] = {dir_ + "/plain/QEL_PLAY.INI", dir_ + "/missing/QEL_PLAY.INI",
                               dir_ + "/folder.ini"};
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(WritePrivateProfileString("LastFile", "Pfad", "/a", path));
    platform::TIniFile ini(path);
    try {
      ini.WriteString("LastFile", "Pfad", "/a");
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "nach " + path + " kann nicht geschrieben werden");
    }
    // Reading does not raise for these paths; it falls back to the default.
    EXPECT_EQ(ini.ReadString("LastFile", "Pfad", "DEF"), "DEF");
  }
  EXPECT_TRUE(fs::is_empty(dir_ + "/folder.ini"));
  // The two are "plain" and "folder.ini": no temporary file remains and the folder "missing" was
  // not made.
  EXPECT_EQ(FolderEntries().size(), 2u);
}

}  // namespace

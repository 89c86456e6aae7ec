// Writing playlists: the text, where paths are relative, the round trip
// through the reader, and that a refused or failed write keeps the old file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>

#include "disc/M3u.h"
#include "disc/TempFolder.h"
#include "platform/Exception.h"

namespace disc {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(M3uTextTest, EntriesAsPlayersReadThem) {
  // The lengths cover rounding to whole seconds: 179.4 gives 179, 2.5 gives 3 and 0.4 gives 0.
  // Negative, NaN and infinite ones are written as -1, for unknown.
  const std::vector<M3uEntry> entries = {
      {"/m/list/Intro.wav", 179.4}, {"/m/list/sub/A side.b.wav", 2.5}, {"/m/other/x.wav", -1},
      {"/m/listen/y.wav", NAN},  // a folder whose name only begins like the list's
      {"/m/list/#1 Hit.wav", 0.4},  {"/m/list/.hidden", INFINITY},     {"/m/list/http://z.wav", 1},
      {"/m/list/./dot.wav", 1},     {"/m/list/file:/f.wav", 1},
  };
  EXPECT_EQ(M3uText("/m/list/best.m3u8", entries),
            "#EXTM3U\n"
            "#EXTINF:179,Intro\nIntro.wav\n"
            "#EXTINF:3,A side.b\nsub/A side.b.wav\n"
            "#EXTINF:-1,x\n/m/other/x.wav\n"
            "#EXTINF:-1,y\n/m/listen/y.wav\n"
            "#EXTINF:0,#1 Hit\n./#1 Hit.wav\n"
            "#EXTINF:-1,.hidden\n.hidden\n"
            "#EXTINF:1,z\n./http://z.wav\n"
            "#EXTINF:1,dot\n././dot.wav\n"
            "#EXTINF:1,f\n./file:/f.wav\n");
  // With the list in the root, every absolute path lies below its folder, and only the leading
  // slash goes.
  EXPECT_EQ(M3uText("/top.m3u8", {{"/a/b.wav", 1}}), "#EXTM3U\n#EXTINF:1,b\na/b.wav\n");
}

TEST(M3uTextTest, RefusesPathsAListCannotCarry) {
  // The NUL path needs its length of 10, or it would end after "/m/a" and be accepted. The message
  // shows each of the three bytes as "?", so one expected text fits all.
  for (const std::string& path :
       {std::string("/m/a\nb.wav"), std::string("/m/a\rb.wav"), std::string("/m/a\0b.wav", 10)}) {
    try {
      // A good entry comes first, to show that one bad path refuses the whole list.
      M3uText("/m/l.m3u8", {{"/m/ok.wav", 1}, {path, 1}});
      ADD_FAILURE() << "accepted " << path;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(),
                "Abspielliste /m/l.m3u8 kann nicht geschrieben werden: der Pfad „/m/a?b.wav“ "
                "enthält einen Zeilenumbruch oder ein Nullzeichen");
    }
  }
  EXPECT_THROW(M3uText("/m/l.m3u8", {{"", 1}}), Exception);
}

class M3uFileTest : public disctest::TempFolderTest {};

TEST_F(M3uFileTest, SavedListOpensAsTheSameList) {
  // Each path has something a round trip could lose: a name of spaces that would pass for a blank
  // line, "./" and "..", a name like a URL, and a byte that is not UTF-8. None of these titles
  // exists on disk; neither writing nor reading the list needs them.
  const std::vector<std::string> paths = {
      Path("lists/a.wav"),      Path("lists/sub/b c.wav"), Path("other/ä ö.wav"),
      Path("lists/#1 Hit.wav"), Path("lists/   "),         Path("lists/../other/d.wav"),
      Path("lists/./e.wav"),    Path("lists/file:/f.wav"), "/elsewhere/\xe4-latin1.wav",
      Path("lists/a.wav"),  // repeated on purpose
  };
  std::vector<M3uEntry> entries;
  for (const auto& p : paths) entries.push_back({p, 60});
  const std::string list = Path("lists/mix.m3u8");
  // The list exists beforehand, so the write has to replace it.
  Store("lists/mix.m3u8", "old");
  WriteM3u(list, entries);
  EXPECT_THAT(Load("lists/mix.m3u8"), StartsWith("#EXTM3U\n#EXTINF:60,a\na.wav\n"));
  const M3uList read = ReadM3u(list);
  // Comparing whole vectors also checks the order and that the repeated a.wav is kept twice.
  EXPECT_EQ(read.Paths, paths);
  EXPECT_TRUE(read.Skipped.empty());
  EXPECT_EQ(EntryCount("lists"), 1u);  // no temporary file left
}

TEST_F(M3uFileTest, ListFromAnotherFolderResolvesAgainstItsOwnFolder) {
  Store("far/list.m3u", "#EXTM3U\nnear.wav\n../beside/b.wav\n" + Path("abs.wav") + "\n");
  const M3uList read = ReadM3u(Path("far/list.m3u"));
  // The ".." is joined to the list's folder as it stands, not resolved.
  EXPECT_EQ(read.Paths, (std::vector<std::string>{Path("far/near.wav"), Path("far/../beside/b.wav"),
                                                  Path("abs.wav")}));
}

TEST_F(M3uFileTest, RefusedWriteKeepsTheOldFile) {
  Store("l.m3u8", "old list\n");
  EXPECT_THROW(WriteM3u(Path("l.m3u8"), {{Path("a\nb.wav"), 1}}), Exception);
  EXPECT_EQ(Load("l.m3u8"), "old list\n");
  // Counts the whole temporary folder: the old list is the only entry, so the refusal left no file
  // of its own.
  EXPECT_EQ(EntryCount(""), 1u);
}

TEST_F(M3uFileTest, FailedWriteNamesTheFileAndKeepsTheOldOne) {
  // A file size limit makes the write fail part-way, even for root.
  Store("l.m3u8", "old list\n");
  // An entry takes 47 bytes, 15 for "#EXTINF:1,name" and 32 for the relative path, line ends
  // included; 200 of them make about 9,400 bytes, well past the 1,024 allowed below.
  std::vector<M3uEntry> many(200, M3uEntry{Path("some/long/enough/title/name.wav"), 1});
  // The limit holds for the whole process, so it has to be put back or later tests could not write
  // larger files.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead, so
  // this has to come before the limit is lowered.
  auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered; a process without privileges could not raise the hard one
  // again.
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // Kept outside the try so that the limit and the handler are restored before anything is
  // checked. If nothing is thrown it stays empty and the check of its start fails.
  std::string message;
  try {
    WriteM3u(Path("l.m3u8"), many);
  } catch (const Exception& e) {
    message = e.Message();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_THAT(message,
              StartsWith("Abspielliste " + Path("l.m3u8") + " kann nicht geschrieben werden: "));
  EXPECT_EQ(Load("l.m3u8"), "old list\n");
  EXPECT_EQ(EntryCount(""), 1u);

  // The limit is lifted by now, so this failure comes from the missing folder alone.
  try {
    WriteM3u(Path("missing/l.m3u8"), many);
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const Exception& e) {
    EXPECT_THAT(e.Message(), HasSubstr(Path("missing/l.m3u8") + " kann nicht geschrieben"));
  }
}

}  // namespace
}  // namespace disc

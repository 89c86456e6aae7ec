// Splitting paths into readable regular files and the rest, with reasons.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "disc/FileCheck.h"
#include "disc/TempFolder.h"

namespace disc {
namespace {

// Checks how paths are split by what the file system says about them, and how the unreadable ones
// become German text. The first test builds a small tree in a temporary folder and compares both
// halves of the result of CheckFiles; the second hands made-up entries straight to UnreadableText
// and needs no files.
class FileCheckTest : public disctest::TempFolderTest {};

TEST_F(FileCheckTest, ReadableFilesAndTheRest) {
  Store("a.wav", "x");
  Store("sub/b.wav", "");
  ASSERT_EQ(::mkfifo(Path("fifo.wav").c_str(), 0600), 0);
  std::filesystem::create_symlink(Path("a.wav"), Path("link.wav"));
  // A link is judged by its target, so this one fails with ENOENT like a missing file.
  std::filesystem::create_symlink(Path("gone.wav"), Path("dangling.wav"));
  const FileCheck check =
      CheckFiles({Path("a.wav"), Path("missing.wav"), Path("sub"), Path("sub/b.wav"),
                  Path("fifo.wav"), Path("link.wav"), Path("dangling.wav"), Path("a.wav/x")});
  EXPECT_EQ(check.Readable,
            (std::vector<std::string>{Path("a.wav"), Path("sub/b.wav"), Path("link.wav")}));
  std::vector<std::pair<std::string, std::string>> rest;
  // Pairs let path and reason be compared together, in the order the paths were given.
  for (const auto& r : check.Rest) rest.emplace_back(r.Path, r.Reason);
  EXPECT_EQ(rest, (std::vector<std::pair<std::string, std::string>>{
                      {Path("missing.wav"), std::strerror(ENOENT)},
                      {Path("sub"), "ein Ordner, keine Datei"},
                      {Path("fifo.wav"), "keine gewöhnliche Datei"},
                      {Path("dangling.wav"), std::strerror(ENOENT)},
                      {Path("a.wav/x"), std::strerror(ENOTDIR)}}));
}

TEST(UnreadableTextTest, NamesTheFirstFew) {
  EXPECT_EQ(UnreadableText({}), "");
  EXPECT_EQ(UnreadableText({{"/m/a.wav", "No such file or directory"}}),
            "1 Titel kann nicht gelesen werden:\n/m/a.wav (No such file or directory)");
  // The line break inside the path must come out as "?", or one entry would spread over two lines.
  std::vector<UnreadableFile> many(1'234, UnreadableFile{"/m/a\nb.wav", "x"});
  const std::string text = UnreadableText(many);
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1)),
            "1.234 Titel können nicht gelesen werden:\n/m/a?b.wav (x)");
  // Ten entries are named, so 1,234 - 10 = 1,224 remain.
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), "… und 1.224 weitere");
}

}  // namespace
}  // namespace disc

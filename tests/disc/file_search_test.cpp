// Finding moved titles by name below a folder: the right one of files that
// share a name, and a search that ends in a tree with a circle or too deep.
#include <gtest/gtest.h>

#include <filesystem>

#include "disc/FileSearch.h"
#include "disc/TempFolder.h"

namespace disc {
namespace {

class FileSearchTest : public disctest::TempFolderTest {};

// Two discs copied to a stick, each with its own "01.wav", as rippers name
// them; a rehearsal's "01.wav" lies shallower than both.
TEST_F(FileSearchTest, EachMissingFileFindsTheOneWhoseFoldersAreAlike) {
  Store("stick/01.wav", "");
  Store("stick/cds/hochzeit/01.wav", "");
  Store("stick/cds/taufe/01.wav", "");
  Store("stick/b/Walzer.wav", "");
  Store("stick/a/deeper/Walzer.wav", "");
  std::filesystem::create_directories(Path("stick/folder.wav"));
  const std::vector<std::string> found = FindByName(
      Path("stick/"), {"/home/a/cds/taufe/01.wav", "/home/a/cds/hochzeit/01.wav",
                       "/elsewhere/01.wav", "/x/Walzer.wav", "/x/folder.wav", "/x/gone.wav"});
  EXPECT_EQ(found, (std::vector<std::string>{Path("stick/cds/taufe/01.wav"),
                                             Path("stick/cds/hochzeit/01.wav"),
                                             Path("stick/01.wav"),  // nothing alike: the shallowest
                                             Path("stick/b/Walzer.wav"), "", ""}));
}

TEST_F(FileSearchTest, ALinkedCircleIsNotFollowedAndTheLimitsEndTheSearch) {
  Store("top/1/2/3/deep.wav", "");
  Store("top/link.wav", "");
  std::filesystem::create_directory_symlink(Path("top"), Path("top/1/loop"));
  std::filesystem::create_symlink(Path("top/link.wav"), Path("top/1/linked.wav"));
  const std::vector<std::string> missing{"/m/deep.wav", "/m/linked.wav"};
  EXPECT_EQ(FindByName(Path("top"), missing),
            (std::vector<std::string>{Path("top/1/2/3/deep.wav"), Path("top/1/linked.wav")}));
  EXPECT_EQ(FindByName(Path("top"), missing, {.MaxDepth = 2}),
            (std::vector<std::string>{"", Path("top/1/linked.wav")}));
  EXPECT_EQ(FindByName(Path("top"), missing, {.MaxEntries = 1}),
            (std::vector<std::string>{"", ""}));
  const std::atomic<bool> stop{true};
  EXPECT_EQ(FindByName(Path("top"), missing, {}, &stop), (std::vector<std::string>{"", ""}));
}

}  // namespace
}  // namespace disc

/*
 * Checks how a program's path is cut to its folder, and how the INI file's name is built from a
 * folder. The second test takes the test binary itself as the running program.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/QelMMP2.h"
#include "platform/ProgramPath.h"

TEST(ProgramPath, FolderOfAPath) {
  struct Case {
    std::string path, folder;
  };
  // A run of slashes before the name counts as one separator, yet the root keeps its slash.
  // Without a slash the folder is empty.
  for (const Case& c : std::initializer_list<Case>{{"/usr/bin/sonelka", "/usr/bin"},
                                                   {"/sonelka", "/"},
                                                   {"//sonelka", "/"},
                                                   {"/opt//sonelka", "/opt"},
                                                   {"sonelka", ""}}) {
    EXPECT_EQ(platform::FolderOfPath(c.path), c.folder) << c.path;
  }
}

TEST(ProgramPath, TheRunningProgramAndItsIniFile) {
  const std::string program = platform::ProgramFileName();
  struct stat info;
  ASSERT_EQ(stat(program.c_str(), &info), 0) << program;
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // Renaming the test binary means changing this name too.
  EXPECT_EQ(program.substr(program.rfind('/') + 1), "sonelka_app_tests");
  EXPECT_EQ(platform::ProgramFolder(), program.substr(0, program.rfind('/')));

  // The separator is always added, so a program in "/" has two.
  EXPECT_EQ(IniFileNameIn("/opt/sonelka"), "/opt/sonelka/QEL_PLAY.INI");
  EXPECT_EQ(IniFileNameIn("/"), "//QEL_PLAY.INI");
}

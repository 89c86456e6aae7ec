/*
 * Checks where the settings INI goes and how its folder comes into being. SettingsFolder keeps a
 * program's own folder if the user may write there and otherwise gives the per-user folder, which
 * UserSettingsFolder derives from HOME and XDG_CONFIG_HOME. Choosing a path creates nothing; the
 * folders appear when TIniFile first writes. The environment is shared by the whole process, so
 * the fixture points it at a temporary home and puts the old values back after each test.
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
#include "platform/SettingsPath.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Keeps an unset variable (nullopt) apart from an empty one, and copies the text, since a later
// setenv may invalidate the pointer from getenv.
std::optional<std::string> Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// Counterpart of Env: nullopt removes the variable, an empty string sets it to empty.
void SetEnv(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

// Gives 0 when the path cannot be examined, so a missing folder fails a comparison with 0700.
unsigned Mode(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

std::string Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// A temporary folder of its own (in TMPDIR) stands in for the user's home.
class SettingsPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = folder_.Path();
    home_ = root_ + "/home";
    fs::create_directory(home_);
    SetEnv("HOME", home_);
    // A value from the caller's environment would otherwise take precedence over HOME and lead the
    // tests out of the temporary folder.
    SetEnv("XDG_CONFIG_HOME", std::nullopt);
  }
  void TearDown() override {
    SetEnv("HOME", home_before_);
    SetEnv("XDG_CONFIG_HOME", xdg_before_);
  }

  testsupport::TempFolder folder_{"sonelka-settings"};
  // Both are read while the fixture is constructed, before SetUp changes the environment; TearDown
  // depends on that.
  const std::optional<std::string> home_before_ = Env("HOME");
  const std::optional<std::string> xdg_before_ = Env("XDG_CONFIG_HOME");
  std::string root_, home_;
};

TEST_F(SettingsPathTest, TheUsersConfigurationFolderFollowsTheBaseDirectoryRules) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg;
    std::string expected;
  };
  // The first three all end in the .config folder under HOME. An absolute value replaces that
  // folder, and "sonelka" is appended to either.
  const Case cases[] = {
      {"no XDG_CONFIG_HOME", std::nullopt, home_ + "/.config/sonelka"},
      {"empty XDG_CONFIG_HOME", "", home_ + "/.config/sonelka"},
      {"relative XDG_CONFIG_HOME is ignored", "cfg", home_ + "/.config/sonelka"},
      {"absolute XDG_CONFIG_HOME", root_ + "/cfg", root_ + "/cfg/sonelka"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set within the loop: the folder has to follow the environment at each call, not a value
    // remembered from the first.
    SetEnv("XDG_CONFIG_HOME", c.xdg);
    EXPECT_EQ(platform::UserSettingsFolder(), c.expected);
  }
}

TEST_F(SettingsPathTest, TheIniStaysBesideAProgramInAWritableFolderOnly) {
  const std::string writable = root_ + "/prog";
  fs::create_directory(writable);
  // An INI the user may not write, in a folder the user may: it stays, and
  // keeps its own message when a write fails.
  std::ofstream(writable + "/QEL_PLAY.INI") << "[LastFile]\n";
  // Owner read alone, 0400: the result below must depend on the folder's permission and not on
  // that of the INI in it.
  fs::permissions(writable + "/QEL_PLAY.INI", fs::perms::owner_read);
  std::ofstream(root_ + "/plain") << "not a folder";
  const std::string user = home_ + "/.config/sonelka";

  EXPECT_EQ(platform::SettingsFolder(writable), writable);
  EXPECT_EQ(platform::SettingsFolder(root_ + "/gone"), user);
  EXPECT_EQ(platform::SettingsFolder(root_ + "/plain/prog"), user);
  // Permission bits do not hold root back, so the folder below would count as writable. The checks
  // above have already run by then.
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root may write every folder; the read-only case needs another user";
  }
  const std::string readOnly = root_ + "/system";
  fs::create_directory(readOnly);
  // Mode 0500 lets the owner list and enter the folder but create nothing in it.
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(platform::SettingsFolder(readOnly), user);
}

TEST_F(SettingsPathTest, TheFirstWriteCreatesTheMissingFoldersPrivate) {
  struct Case {
    const char* name;
    std::optional<std::string> xdg;
    // Outermost folder first: the test takes front() as proof that none of them exists before the
    // write.
    std::vector<std::string> newFolders;
  };
  const Case cases[] = {
      {"no ~/.config yet", std::nullopt, {home_ + "/.config", home_ + "/.config/sonelka"}},
      {"XDG_CONFIG_HOME two levels deep",
       root_ + "/x/y",
       {root_ + "/x", root_ + "/x/y", root_ + "/x/y/sonelka"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetEnv("XDG_CONFIG_HOME", c.xdg);
    // The program folder "gone" does not exist, which forces the choice of the user's folder.
    const std::string path = platform::SettingsFolder(root_ + "/gone") + "/QEL_PLAY.INI";
    platform::TIniFile ini(path);
    // Reading creates nothing and finds nothing, as with a missing INI anywhere.
    EXPECT_EQ(ini.ReadString("LastFile", "Pfad", "DEF"), "DEF");
    EXPECT_FALSE(fs::exists(c.newFolders.front()));
    ini.WriteString("LastFile", "Pfad", "/a");
    EXPECT_EQ(Load(path), "[LastFile]\nPfad=/a\n");
    // The levels in between count too: for /x/y all of x, y and sonelka must be 0700.
    for (const std::string& folder : c.newFolders) EXPECT_EQ(Mode(folder), 0700u) << folder;
    // The same object missed this entry before the write, so it must not hold on to the earlier
    // result.
    EXPECT_EQ(ini.ReadString("LastFile", "Pfad", "DEF"), "/a");
  }
}

TEST_F(SettingsPathTest, AnExistingConfigurationFolderKeepsItsMode) {
  // The mode is then set by chmod, because the one create_directory gives depends on the umask.
  fs::create_directory(home_ + "/.config");
  ::chmod((home_ + "/.config").c_str(), 0755);
  platform::TIniFile ini(platform::UserSettingsFolder() + "/QEL_PLAY.INI");
  ini.WriteString("LastFile", "Pfad", "/a");
  // Folders made by the write get 0700; one that was there before is left as it is.
  EXPECT_EQ(Mode(home_ + "/.config"), 0755u);
  EXPECT_EQ(Mode(home_ + "/.config/sonelka"), 0700u);
}

// Only the user's settings folder is made: any other missing folder, or a
// configuration "folder" that is a file, refuses the write with the message.
TEST_F(SettingsPathTest, WhatCannotBecomeTheSettingsFolderRefusesTheWrite) {
  std::ofstream(home_ + "/.config") << "not a folder";
  // The second path ends just like a real settings path but lies under "other", so matching the
  // last folder's name is not enough to have it created.
  const std::string paths[] = {home_ + "/.config/sonelka/QEL_PLAY.INI",
                               home_ + "/other/sonelka/QEL_PLAY.INI"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    platform::TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("LastFile", "Pfad", "DEF"), "DEF");
    try {
      ini.WriteString("LastFile", "Pfad", "/a");
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "nach " + path + " kann nicht geschrieben werden");
    }
  }
  // Not even the outer folder may appear when the write is refused.
  EXPECT_FALSE(fs::exists(home_ + "/other"));
}

}  // namespace

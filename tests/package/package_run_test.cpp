// The program as the Debian package installs it: unpacked by check-package
// into a folder (SONELKA_PACKAGE_ROOT) and run from there, with the system's
// libraries, by a user who may not write the program's folder. Its INI then
// goes to the user's configuration folder, and it plays bit-exact through
// SDL's disk driver. Root (as in CI) runs it as "nobody", with a home made
// for the test.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "PlayerRun.h"

namespace {

using namespace player_run;

unsigned Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

uid_t Owner(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
}

class PackageRunTest : public PlayerRunTest {
 protected:
  void SetUp() override {
    const char* packageRoot = std::getenv("SONELKA_PACKAGE_ROOT");
    if (!packageRoot) GTEST_SKIP() << "SONELKA_PACKAGE_ROOT names no unpacked package";
    char resolved[PATH_MAX];
    ASSERT_NE(::realpath(packageRoot, resolved), nullptr) << packageRoot;
    // The folder /proc/self/exe names, as the INI records it.
    program_folder_ = std::string(resolved) + "/usr/lib/sonelka";
    ASSERT_TRUE(display_.Ready()) << "no virtual display (Xvfb)";
    ASSERT_TRUE(temp_.isValid());
    root_ = QDir::cleanPath(temp_.path()).toStdString();
    music_ = root_ + "/music";
    home_ = root_ + "/home";
    sound_ = root_ + "/sound.raw";
    for (const std::string& folder : {music_, home_, root_ + "/run"})
      ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    for (const TitleFile& title : kTitles)
      WriteFile(music_ + "/" + title.name, WavOf(TitleSamples(title.id, Frames(title))));
    // Where the user may read them: the source tree may be root's alone.
    suppressions_ = root_ + "/lsan.supp";
    ASSERT_TRUE(QFile::copy(SONELKA_LSAN_SUPPRESSIONS, QString::fromStdString(suppressions_)));
    if (::geteuid() == 0) BecomeNobody();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(UserCan({"test", "-x", program_folder_ + "/sonelka"}))
        << "the user cannot reach " << program_folder_ << ": unpack it where every user may";
    ASSERT_FALSE(UserCan({"test", "-w", program_folder_}))
        << "the user may write the program's folder, which an installed package never lets him";
  }

  // Hands the test's folders to nobody; the package stays root's.
  void BecomeNobody() {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "no user nobody";
    user_ = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
             "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"};
    uid_ = nobody->pw_uid;
    ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
    for (const std::string& folder : {root_, home_, root_ + "/run"})
      ASSERT_EQ(::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << folder;
    ASSERT_EQ(::chmod((root_ + "/run").c_str(), 0700), 0);
  }

  std::vector<std::string> AsUser(std::vector<std::string> argv) const {
    argv.insert(argv.begin(), user_.begin(), user_.end());
    return argv;
  }
  bool UserCan(const std::vector<std::string>& argv) const {
    return RunTool(AsUser(argv), DisplayEnv()).has_value();
  }

  // PlayerRunTest::StartProgram, with the user's environment and the
  // packaged program run as that user.
  bool StartPackagedProgram() {
    window_.clear();
    program_.emplace(
        AsUser({program_folder_ + "/sonelka"}),
        EnvironmentWith({"DISPLAY=" + display_.Name(), "QT_QPA_PLATFORM=xcb",
                         "WAYLAND_DISPLAY=", "HOME=" + home_, "XDG_CONFIG_HOME",
                         "XDG_RUNTIME_DIR=" + root_ + "/run", "SDL_AUDIODRIVER=disk",
                         "SDL_DISKAUDIOFILE=" + sound_, LeakCheckOptions(suppressions_)}),
        root_ + "/program-output.txt");
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (window_.empty()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(50ms);
      const std::string found =
          RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Sonelka 2\\.01$"},
                  DisplayEnv())
              .value_or("");
      window_ = found.substr(0, found.find('\n'));
    }
    return Tool({"xdotool", "windowfocus", "--sync", window_});
  }

  // A polite close: exit code 0, and the INI holds the folder shown last.
  void CloseAndExpectTheIniToHold(const std::string& folder) {
    program_->Signal(SIGTERM);
    const std::optional<int> status = program_->WaitForExit();
    ASSERT_TRUE(status.has_value()) << "the program did not end\n" << ProgramOutput();
    ASSERT_TRUE(WIFEXITED(*status)) << ProgramOutput();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << ProgramOutput();
    EXPECT_EQ(ReadFile(UserIni()), "[LastFile]\nPfad=" + folder + "\n") << ProgramOutput();
  }

  std::string UserIni() const { return home_ + "/.config/sonelka/QEL_PLAY.INI"; }

  std::vector<std::string> user_;  // the command prefix that runs as the user
  std::string suppressions_;
  uid_t uid_ = ::geteuid();
  std::string home_;
};

TEST_F(PackageRunTest, TheInstalledProgramKeepsItsIniInTheUsersConfigAndPlaysBitExact) {
  // First start: no INI anywhere, so the window opens in the program's folder,
  // and the close creates ~/.config/sonelka (private) with the INI.
  ASSERT_TRUE(StartPackagedProgram()) << ProgramOutput();
  CloseAndExpectTheIniToHold(program_folder_);
  EXPECT_EQ(Mode(home_ + "/.config"), 0700u);
  EXPECT_EQ(Mode(home_ + "/.config/sonelka"), 0700u);
  EXPECT_EQ(Owner(UserIni()), uid_);
  EXPECT_FALSE(Exists(program_folder_ + "/QEL_PLAY.INI"));

  // Second start: from the folder above the music, play the three titles.
  WriteFile(UserIni(), "[LastFile]\nPfad=" + root_ + "\n");
  ASSERT_TRUE(StartPackagedProgram()) << ProgramOutput();
  AddTheThreeTitles();
  ASSERT_TRUE(Click(kStartButton));
  ExpectTheTitlesInOrderAndAgain(WaitForPieces(4));
  if (HasFailure()) std::printf("%s", ProgramOutput().c_str());
  CloseAndExpectTheIniToHold(music_);
  EXPECT_FALSE(Exists(program_folder_ + "/QEL_PLAY.INI"));
}

}  // namespace

#pragma once
// The base of every test that runs the real program: a virtual display of
// its own, a temporary root with the program copied into prog/ (its INI
// lives beside it) and an empty music/ folder, and the tools to start the
// program and find its windows. Every process started here is stopped here.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"

namespace program_run {

// The sanitizer build's leak check, with the suppressions of the libraries
// the program stands on.
inline std::string LeakCheckOptions(const std::string& suppressions = SONELKA_LSAN_SUPPRESSIONS) {
  const char* options = std::getenv("LSAN_OPTIONS");
  return std::string("LSAN_OPTIONS=") + (options ? std::string(options) + ":" : "") +
         "suppressions=" + suppressions;
}

class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.Ready()) << "no virtual display (Xvfb)";
    ASSERT_TRUE(temp_.isValid());
    root_ = QDir::cleanPath(temp_.path()).toStdString();
    program_folder_ = root_ + "/prog";
    music_ = root_ + "/music";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(program_folder_)));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(music_)));
    ASSERT_TRUE(QFile::copy(SONELKA_PROGRAM, QString::fromStdString(program_folder_ + "/sonelka")));
  }

  void TearDown() override { program_.reset(); }

  std::string Ini() const { return program_folder_ + "/QEL_PLAY.INI"; }

  std::vector<std::string> DisplayEnv() const {
    return EnvironmentWith({"DISPLAY=" + display_.Name()});
  }
  bool Tool(const std::vector<std::string>& argv) const {
    return RunTool(argv, DisplayEnv()).has_value();
  }

  // Starts the program on the display, with these variables added, its
  // output going to outputFile.
  void Launch(const std::vector<std::string>& extraEnv, const std::string& outputFile,
              const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> env = {"DISPLAY=" + display_.Name(), "QT_QPA_PLATFORM=xcb",
                                    "WAYLAND_DISPLAY=", LeakCheckOptions()};
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<std::string> argv{program_folder_ + "/sonelka"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    program_.emplace(argv, EnvironmentWith(env), outputFile);
  }

  // Ids of the shown windows whose title matches the pattern, one a line.
  std::string Windows(const std::string& titlePattern) const {
    return RunTool({"xdotool", "search", "--onlyvisible", "--name", titlePattern}, DisplayEnv())
        .value_or("");
  }

  // Waits, bounded, until such a window is shown (or, with shown false, gone).
  bool WaitForWindow(const std::string& titlePattern, bool shown = true) const {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (Windows(titlePattern).empty() == shown) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  static constexpr const char* kMainWindow = "^Sonelka 2\\.01$";

  VirtualDisplay display_;
  QTemporaryDir temp_;
  std::string root_, program_folder_, music_;
  std::optional<Child> program_;
};

}  // namespace program_run

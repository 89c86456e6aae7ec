// The real program played as a person would: on a virtual display of its
// own, with SDL's disk driver as the sound card running in real time, the
// folder, the files, ">>" and Start operated with xdotool. The sound it
// wrote is read back title by title.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <thread>

#include "ProgramRun.h"
#include "TitleSamples.h"

using namespace program_run;
using namespace player;

namespace {

struct TitleFile {
  const char* name;
  double seconds;
  int id;
};
// Listed in this order by the file list, and added in this order.
const TitleFile kTitles[] = {{"a.wav", 1.5, 1}, {"b.wav", 0.7, 2}, {"c.wav", 2.3, 3}};

std::size_t Frames(const TitleFile& title) {
  return static_cast<std::size_t>(title.seconds * kRate);
}

// The disk driver writes the device's format: 16-bit stereo, host order.
Samples ReadSamples(const std::string& path) {
  const std::string bytes = ReadFile(path);
  Samples samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

std::string LeakCheckOptions() {
  const char* options = getenv("LSAN_OPTIONS");
  return std::string("LSAN_OPTIONS=") + (options ? std::string(options) + ":" : "") +
         "suppressions=" SONELKA_LSAN_SUPPRESSIONS;
}

// Places in the window's client area (its layout at 96 dpi): the middle of
// a control, or of a row of a list.
struct Spot {
  int x, y;
};
Spot FileRow(int row) { return {16 + 40, 168 + 2 + 13 * row + 6}; }
constexpr Spot kFolderList{16 + 40, 64 + 2 + 8};
constexpr Spot kAddButton{192 + 24, 200 + 16};
constexpr Spot kStartButton{280 + 16, 104 + 16};

}  // namespace

class PlayerRunTest : public testing::Test {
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
    for (const TitleFile& title : kTitles) {
      WriteFile(music_ + "/" + title.name, WavOf(TitleSamples(title.id, Frames(title))));
    }
    // The window opens on the folder above the music; the user enters it.
    WriteFile(Ini(), "[LastFile]\nPfad=" + root_ + "\n");
    sound_ = root_ + "/sound.raw";
  }

  std::string Ini() const { return program_folder_ + "/QEL_PLAY.INI"; }
  std::vector<std::string> DisplayEnv() const {
    return EnvironmentWith({"DISPLAY=" + display_.Name()});
  }
  bool Tool(const std::vector<std::string>& argv) const {
    return RunTool(argv, DisplayEnv()).has_value();
  }

  bool StartProgram() {
    program_.emplace(std::vector<std::string>{program_folder_ + "/sonelka"},
                     EnvironmentWith({"DISPLAY=" + display_.Name(), "QT_QPA_PLATFORM=xcb",
                                      "WAYLAND_DISPLAY=", "SDL_AUDIODRIVER=disk",
                                      "SDL_DISKAUDIOFILE=" + sound_, LeakCheckOptions()}),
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

  bool Click(Spot spot, int times = 1) const {
    return Tool({"xdotool", "mousemove", "--window", window_, std::to_string(spot.x),
                 std::to_string(spot.y), "click", "--repeat", std::to_string(times), "--delay",
                 "80", "1"});
  }

  // Waits until the sound written holds at least `pieces` pieces of titles.
  std::vector<Piece> WaitForPieces(std::size_t pieces) const {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::vector<Piece> heard;
    while (std::chrono::steady_clock::now() < deadline) {
      heard = Pieces(ReadSamples(sound_));
      if (heard.size() >= pieces) break;
      std::this_thread::sleep_for(200ms);
    }
    return heard;
  }

  std::string ProgramOutput() const { return ReadFile(root_ + "/program-output.txt"); }

  VirtualDisplay display_;
  QTemporaryDir temp_;
  std::string root_, program_folder_, music_, sound_, window_;
  std::optional<Child> program_;
};

TEST_F(PlayerRunTest, APlaylistOfThreeTitlesPlaysInOrderAndClosingEndsTheProgramCleanly) {
  ASSERT_TRUE(StartProgram()) << ProgramOutput();
  // Enter the music folder: select in the folder list, type its name, Enter.
  ASSERT_TRUE(Click(kFolderList));
  ASSERT_TRUE(Tool({"xdotool", "type", "--delay", "50", "music"}));
  ASSERT_TRUE(Tool({"xdotool", "key", "Return"}));
  // Two titles by selection and ">>", the third by a double-click.
  ASSERT_TRUE(Click(FileRow(0)) && Click(kAddButton));
  ASSERT_TRUE(Click(FileRow(1)) && Click(kAddButton));
  ASSERT_TRUE(Click(FileRow(2), 2));
  ASSERT_TRUE(Click(kStartButton));

  const std::vector<Piece> heard = WaitForPieces(4);
  ASSERT_GE(heard.size(), 4u) << ProgramOutput();
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(heard[i], (Piece{kTitles[i].id, 0, Frames(kTitles[i]), 0})) << "title " << i;
  }
  EXPECT_EQ(heard[3].id, kTitles[0].id) << "the first title does not follow the last";
  EXPECT_EQ(heard[3].first, 0u);
  for (std::size_t i = 1; i < 4; ++i) {
    std::printf("[ silence ] before %s: %zu frames (%.3f s)\n", kTitles[i % 3].name,
                heard[i].silenceBefore, heard[i].silenceBefore / double(kRate));
  }

  // Closed while the first title plays again.
  program_->Signal(SIGTERM);
  const std::optional<int> status = program_->WaitForExit();
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  ASSERT_TRUE(WIFEXITED(*status)) << ProgramOutput();
  EXPECT_EQ(WEXITSTATUS(*status), 0) << ProgramOutput();
  EXPECT_NE(ReadFile(Ini()).find("Pfad=" + music_ + "\n"), std::string::npos) << ReadFile(Ini());
}

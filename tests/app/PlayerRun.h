#pragma once
// The real program played as a person would: on a virtual display of its
// own, the folder, the files, ">>" and Start operated with xdotool. The sound
// card it plays into is the test's choice (SoundEnv); what the card received
// is read back from a raw 16-bit stereo file (sound_) title by title.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "ProgramFixture.h"
#include "TitleSamples.h"

namespace player_run {

using namespace program_run;
using namespace player;

struct TitleFile {
  const char* name;
  double seconds;
  int id;
};
// Listed in this order by the file list, and added in this order.
inline const TitleFile kTitles[] = {{"a.wav", 1.5, 1}, {"b.wav", 0.7, 2}, {"c.wav", 2.3, 3}};

inline std::size_t Frames(const TitleFile& title) {
  return static_cast<std::size_t>(title.seconds * kRate);
}

// 16-bit stereo in host order, as the disk driver and the recorder write it.
inline Samples ReadSamples(const std::string& path) {
  const std::string bytes = ReadFile(path);
  Samples samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Places in the window's client area (its layout at 96 dpi): the middle of
// a control, or of a row of a list.
struct Spot {
  int x, y;
};
inline Spot FileRow(int row) { return {16 + 40, 168 + 2 + 13 * row + 6}; }
constexpr Spot kFolderList{16 + 40, 64 + 2 + 8};
constexpr Spot kAddButton{192 + 24, 200 + 16};
constexpr Spot kStartButton{280 + 16, 104 + 16};
constexpr Spot kPauseButton{312 + 16, 104 + 16};
constexpr Spot kStopButton{344 + 16, 104 + 16};

class PlayerRunTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    for (const TitleFile& title : kTitles) {
      WriteFile(music_ + "/" + title.name, WavOf(TitleSamples(title.id, Frames(title))));
    }
    // The window opens on the folder above the music; the user enters it.
    WriteFile(Ini(), "[LastFile]\nPfad=" + root_ + "\n");
    sound_ = root_ + "/sound.raw";
  }

  // The sound card: SDL's disk driver, in real time, writing sound_.
  virtual std::vector<std::string> SoundEnv() const {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound_};
  }

  bool StartProgram(const std::vector<std::string>& arguments = {}) {
    Launch(SoundEnv(), root_ + "/program-output.txt", arguments);
    if (!WaitForWindow(kMainWindow)) return false;
    const std::string found = Windows(kMainWindow);
    window_ = found.substr(0, found.find('\n'));
    return Tool({"xdotool", "windowfocus", "--sync", window_});
  }

  bool Click(Spot spot, int times = 1) const {
    return Tool({"xdotool", "mousemove", "--window", window_, std::to_string(spot.x),
                 std::to_string(spot.y), "click", "--repeat", std::to_string(times), "--delay",
                 "80", "1"});
  }

  // Enters the music folder, adds two titles by selection and ">>" and the
  // third by a double-click, as a person would.
  void AddTheThreeTitles() {
    ASSERT_TRUE(Click(kFolderList));
    ASSERT_TRUE(Tool({"xdotool", "type", "--delay", "50", "music"}));
    ASSERT_TRUE(Tool({"xdotool", "key", "Return"}));
    ASSERT_TRUE(Click(FileRow(0)) && Click(kAddButton));
    ASSERT_TRUE(Click(FileRow(1)) && Click(kAddButton));
    ASSERT_TRUE(Click(FileRow(2), 2));
  }

  // Waits until the sound received holds at least `pieces` pieces of titles.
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

  // Every title whole and in order, then the first again; prints the
  // silence before each.
  static void ExpectTheTitlesInOrderAndAgain(const std::vector<Piece>& heard) {
    ASSERT_GE(heard.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(heard[i], (Piece{kTitles[i].id, 0, Frames(kTitles[i]), 0})) << "title " << i;
    }
    EXPECT_EQ(heard[3].id, kTitles[0].id) << "the first title does not follow the last";
    EXPECT_EQ(heard[3].first, 0u);
    for (std::size_t i = 1; i < 4; ++i) {
      std::printf("[ silence ] before %s: %zu frames (%.3f s)\n", kTitles[i % 3].name,
                  heard[i].silenceBefore,
                  static_cast<double>(heard[i].silenceBefore) / static_cast<double>(kRate));
    }
  }

  // A polite close while a title plays: exit code 0 and the INI written.
  void CloseAndExpectACleanEnd() {
    program_->Signal(SIGTERM);
    const std::optional<int> status = program_->WaitForExit();
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(*status)) << ProgramOutput();
    EXPECT_EQ(WEXITSTATUS(*status), 0) << ProgramOutput();
    EXPECT_NE(ReadFile(Ini()).find("Pfad=" + music_ + "\n"), std::string::npos) << ReadFile(Ini());
  }

  std::string ProgramOutput() const { return ReadFile(root_ + "/program-output.txt"); }

  std::string sound_, window_;
};

}  // namespace player_run

// The real program plays a playlist through a real sound server, found as on
// a desktop (its own choice of output, but for PipeWire's PulseAudio server,
// which it is told to use): every kind of pulse_servers.h, of the test's own
// with a null sink, whose monitor is recorded. The server passes 44.1 kHz
// 16-bit stereo through unchanged, so every title must arrive bit-exact, and
// Pause, Start and Stop must act exactly where the sound is. Also measures
// the latency from the click on Start to the first sample at the sink, and
// prints the silences between titles.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "PlayerRun.h"
#include "pulse_servers.h"

using namespace player_run;

namespace {

using Clock = std::chrono::steady_clock;

class PulsePlayerRunTest : public PlayerRunTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    PlayerRunTest::SetUp();
    if (HasFatalFailure()) return;
    server_ = pulse_servers::StartServer(GetParam(), root_ + "/server");
    ASSERT_TRUE(server_->Ready()) << "the sound server did not start:\n" << server_->Log();
    server_->Record(sound_);
  }

  // The program chooses its output itself, as on a desktop.
  std::vector<std::string> SoundEnv() const override {
    std::vector<std::string> env = server_->ClientEnv();
    env.push_back("SDL_AUDIODRIVER");
    env.push_back(server_->OutputChoice());
    return env;
  }

  // The pieces of titles received, once there are at least `pieces`; on
  // PipeWire with the graph cycles it lost on a busy machine joined again.
  std::vector<Piece> WaitForTitles(std::size_t pieces) const {
    const auto deadline = Clock::now() + kPatience;
    std::vector<Piece> heard;
    int lost = 0;
    while (Clock::now() < deadline) {
      heard = Pieces(ReadSamples(sound_));
      lost = 0;
      if (GetParam() == "PipeWirePulse") heard = pulse_servers::JoinLostCycles(heard, lost);
      if (heard.size() >= pieces) break;
      std::this_thread::sleep_for(200ms);
    }
    if (lost > 0)
      std::printf("[ server  ] PipeWirePulse: %d graph cycles of silence in place of sound\n",
                  lost);
    return heard;
  }

  // Waits until the recording ends in a quarter second of silence.
  bool WaitForSilence() const {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      const Samples samples = ReadSamples(sound_);
      const std::size_t tail = kRate / 4 * 2;
      if (samples.size() >= tail &&
          std::all_of(samples.end() - static_cast<std::ptrdiff_t>(tail), samples.end(),
                      [](std::int16_t v) { return v == 0; })) {
        return true;
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // `resumed` goes on where `paused` stopped: exactly, or on PipeWire's
  // PulseAudio server with less than a graph cycle left unplayed.
  void ExpectResumedExactly(const Piece& paused, const Piece& resumed) const {
    EXPECT_EQ(resumed.id, paused.id);
    const std::size_t unplayed =
        GetParam() == "PipeWirePulse" ? pulse_servers::UnplayedBeforePause(paused, resumed) : 0;
    EXPECT_EQ(resumed.first, paused.first + paused.frames + unplayed);
    EXPECT_EQ(resumed.first + resumed.frames, Frames(*TitleById(paused.id)));
  }

  static const TitleFile* TitleById(int id) {
    for (const TitleFile& title : kTitles) {
      if (title.id == id) return &title;
    }
    return &kTitles[0];
  }

  // The moment the recording first holds a sound that is not silence.
  std::optional<Clock::time_point> WaitForFirstSound() const {
    const auto deadline = Clock::now() + kPatience;
    std::size_t checked = 0;
    while (Clock::now() < deadline) {
      const Samples samples = ReadSamples(sound_);
      for (; checked < samples.size(); ++checked) {
        if (samples[checked] != 0) return Clock::now();
      }
      std::this_thread::sleep_for(2ms);
    }
    return std::nullopt;
  }

  std::unique_ptr<pulse_servers::SoundServer> server_;
};

}  // namespace

TEST_P(PulsePlayerRunTest, ThePlaylistArrivesAtTheSoundServerBitExactAndInOrder) {
  ASSERT_TRUE(StartProgram()) << ProgramOutput();
  AddTheThreeTitles();
  const auto clicked = Clock::now();
  ASSERT_TRUE(Click(kStartButton));
  const auto firstSound = WaitForFirstSound();
  ASSERT_TRUE(firstSound.has_value()) << ProgramOutput() << server_->Log();
  std::printf("[ latency ] %s: from the click on Start to the first sample at the sink: %.1f ms\n",
              GetParam().c_str(),
              std::chrono::duration<double, std::milli>(*firstSound - clicked).count());

  const std::vector<Piece> heard = WaitForTitles(4);
  ExpectTheTitlesInOrderAndAgain(heard);
  if (HasFailure()) std::printf("%s%s", ProgramOutput().c_str(), server_->Log().c_str());

  CloseAndExpectACleanEnd();
}

// Pause, then Start, resumes exactly where the sound stopped; Stop, then
// Start, plays the stopped title again from its beginning, whole.
TEST_P(PulsePlayerRunTest, PauseAndStopActWhereTheSoundIs) {
  ASSERT_TRUE(StartProgram()) << ProgramOutput();
  AddTheThreeTitles();
  ASSERT_TRUE(Click(kStartButton));
  ASSERT_GE(WaitForTitles(2).size(), 2u) << ProgramOutput() << server_->Log();
  ASSERT_TRUE(Click(kPauseButton));
  ASSERT_TRUE(WaitForSilence());
  const std::size_t beforeResume = WaitForTitles(2).size();
  ASSERT_TRUE(Click(kStartButton));
  const std::vector<Piece> afterPause = WaitForTitles(beforeResume + 2);
  ASSERT_GE(afterPause.size(), beforeResume + 2);
  ExpectResumedExactly(afterPause[beforeResume - 1], afterPause[beforeResume]);

  ASSERT_TRUE(Click(kStopButton));
  ASSERT_TRUE(WaitForSilence());
  const std::size_t beforeStart = WaitForTitles(4).size();
  ASSERT_TRUE(Click(kStartButton));
  const std::vector<Piece> afterStop = WaitForTitles(beforeStart + 2);
  ASSERT_GE(afterStop.size(), beforeStart + 2);
  const Piece stopped = afterStop[beforeStart - 1];
  const Piece again = afterStop[beforeStart];
  EXPECT_EQ(again, (Piece{stopped.id, 0, Frames(*TitleById(stopped.id)), again.silenceBefore}));
  if (HasFailure()) std::printf("%s%s", ProgramOutput().c_str(), server_->Log().c_str());

  CloseAndExpectACleanEnd();
}

INSTANTIATE_TEST_SUITE_P(Servers, PulsePlayerRunTest, ::testing::ValuesIn(pulse_servers::kServers),
                         [](const auto& param) { return param.param; });

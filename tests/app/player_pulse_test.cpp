// The real program plays a playlist through a real sound server, found as on
// a desktop (its own output for the server, chosen by default): a PulseAudio
// server, or PipeWire with its PulseAudio server, of the test's own with a
// null sink, whose monitor is recorded. The server passes 44.1 kHz 16-bit
// stereo through unchanged, so every title must arrive bit-exact. Also
// measures the latency from the click on Start to the first sample at the
// sink, and prints the silences between titles.
#include <fcntl.h>
#include <unistd.h>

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
    env.push_back("SONELKA_OUTPUT");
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
      if (GetParam() == "PipeWire") heard = pulse_servers::JoinLostCycles(heard, lost);
      if (heard.size() >= pieces) break;
      std::this_thread::sleep_for(200ms);
    }
    if (lost > 0)
      std::printf("[ server  ] PipeWire: %d graph cycles of silence in place of sound\n", lost);
    return heard;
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

INSTANTIATE_TEST_SUITE_P(Servers, PulsePlayerRunTest, ::testing::Values("PulseAudio", "PipeWire"),
                         [](const auto& param) { return param.param; });

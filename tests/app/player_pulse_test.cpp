// The real program plays a playlist through a real sound server, found by
// SDL's default driver as on a desktop: a PulseAudio server of the test's
// own with a null sink, whose monitor is recorded. The server passes
// 44.1 kHz 16-bit stereo through unchanged, so every title must arrive
// bit-exact. Also measures the latency from the click on Start to the first
// sample at the sink.
#include <fcntl.h>
#include <unistd.h>

#include "PlayerRun.h"

using namespace player_run;

namespace {

using Clock = std::chrono::steady_clock;

// A PulseAudio server with one null sink at the CD's format, its socket in a
// folder of the test's own; stopped by its process id when the test ends.
class SoundServer {
 public:
  explicit SoundServer(const std::string& folder) : folder_(folder) {
    QDir().mkpath(QString::fromStdString(folder_ + "/runtime"));
    QDir().mkpath(QString::fromStdString(folder_ + "/home"));
    WriteFile(folder_ + "/server.pa",
              "load-module module-null-sink sink_name=sonelka_sink rate=44100 channels=2"
              " format=s16le norewinds=1\n"
              "set-default-sink sonelka_sink\n"
              "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                  Socket() + "\n");
    WriteFile(folder_ + "/client.conf", "autospawn = no\n");
    server_.emplace(
        std::vector<std::string>{"pulseaudio", "-n", "-F", folder_ + "/server.pa", "--daemonize=no",
                                 "--exit-idle-time=-1", "--use-pid-file=no", "--system=no",
                                 "--realtime=no", "--high-priority=no", "--log-target=stderr"},
        EnvironmentWith(ServerEnv()), folder_ + "/server-log.txt");
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      if (RunTool({"pactl", "info"}, EnvironmentWith(ClientEnv()))) {
        ready_ = true;
        break;
      }
      std::this_thread::sleep_for(50ms);
    }
  }

  bool Ready() const { return ready_; }
  std::string Socket() const { return folder_ + "/runtime/native"; }
  std::string Log() const { return ReadFile(folder_ + "/server-log.txt"); }

  // What a client needs to find this server and no other.
  std::vector<std::string> ClientEnv() const {
    return {"PULSE_SERVER=unix:" + Socket(), "PULSE_CLIENTCONFIG=" + folder_ + "/client.conf",
            "XDG_RUNTIME_DIR=" + folder_ + "/runtime", "HOME=" + folder_ + "/home"};
  }

  // Records the sink's monitor, raw, into a file.
  void Record(const std::string& file) {
    recorder_.emplace(
        std::vector<std::string>{"sh", "-c",
                                 "exec parec --raw --format=s16le --rate=44100 --channels=2"
                                 " --latency-msec=20 -d sonelka_sink.monitor >\"$0\" 2>\"$1\"",
                                 file, folder_ + "/recorder-log.txt"},
        EnvironmentWith(ClientEnv()));
  }

 private:
  std::vector<std::string> ServerEnv() const {
    return {"XDG_RUNTIME_DIR=" + folder_ + "/runtime", "HOME=" + folder_ + "/home",
            "PULSE_RUNTIME_PATH=" + folder_ + "/runtime"};
  }

  std::string folder_;
  bool ready_ = false;
  std::optional<Child> server_;  // declared first: stopped last
  std::optional<Child> recorder_;
};

class PulsePlayerRunTest : public PlayerRunTest {
 protected:
  void SetUp() override {
    PlayerRunTest::SetUp();
    server_.emplace(root_ + "/pulse");
    ASSERT_TRUE(server_->Ready()) << "the sound server did not start:\n" << server_->Log();
    server_->Record(sound_);
  }

  // SDL picks its driver itself, as on a desktop.
  std::vector<std::string> SoundEnv() const override {
    std::vector<std::string> env = server_->ClientEnv();
    env.push_back("SDL_AUDIODRIVER");
    env.push_back("PULSE_LATENCY_MSEC");  // the program's own headroom
    return env;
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

  std::optional<SoundServer> server_;
};

}  // namespace

TEST_F(PulsePlayerRunTest, ThePlaylistArrivesAtTheSoundServerBitExactAndInOrder) {
  ASSERT_TRUE(StartProgram()) << ProgramOutput();
  AddTheThreeTitles();
  const auto clicked = Clock::now();
  ASSERT_TRUE(Click(kStartButton));
  const auto firstSound = WaitForFirstSound();
  ASSERT_TRUE(firstSound.has_value()) << ProgramOutput() << server_->Log();
  std::printf("[ latency ] from the click on Start to the first sample at the sink: %.1f ms\n",
              std::chrono::duration<double, std::milli>(*firstSound - clicked).count());

  const std::vector<Piece> heard = WaitForPieces(4);
  ExpectTheTitlesInOrderAndAgain(heard);
  if (HasFailure()) std::printf("%s%s", ProgramOutput().c_str(), server_->Log().c_str());

  CloseAndExpectACleanEnd();
}

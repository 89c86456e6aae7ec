#pragma once
// Sound servers of a test's own, each with a 44.1 kHz stereo null sink whose
// sound can be recorded as it is finally played: the desktops users have.
// PulseAudio with a sink that rewinds (its default, as its ALSA sinks with
// timer scheduling do), PulseAudio with one that cannot (norewinds=1, as
// Bluetooth and the virtual sinks of sound effect programs), PipeWire with
// WirePlumber spoken to natively, and the same PipeWire through its
// PulseAudio server. Every
// process is started in a folder of the test's own and stopped by its
// process id when the server object ends.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"
#include "TitleSamples.h"

namespace pulse_servers {

using namespace program_run;
using namespace std::chrono_literals;

class SoundServer {
 public:
  virtual ~SoundServer() = default;
  virtual std::string Name() const = 0;
  virtual std::string Sink() const = 0;
  // Which output Sonelka uses here (SONELKA_OUTPUT), unset for its own choice.
  virtual std::string OutputChoice() const { return "SONELKA_OUTPUT"; }
  // Whether the client reaches it through its PulseAudio server.
  virtual bool ThroughPulse() const { return true; }
  bool Ready() const { return ready_; }
  std::string Log() const { return ReadFile(folder_ + "/server-log.txt"); }

  // What a client needs to find this server and no other.
  std::vector<std::string> ClientEnv() const {
    return {"PULSE_SERVER=unix:" + folder_ + "/runtime/pulse/native",
            "PULSE_CLIENTCONFIG=" + folder_ + "/client.conf",
            "XDG_RUNTIME_DIR=" + folder_ + "/runtime",
            "XDG_CONFIG_HOME=" + folder_ + "/config",
            "HOME=" + folder_ + "/home",
            "PIPEWIRE_RUNTIME_DIR=" + folder_ + "/runtime",
            "PIPEWIRE_REMOTE",
            "PULSE_SINK",
            "DBUS_SESSION_BUS_ADDRESS"};
  }

  // Records the sink's monitor, raw, into a file; once this returns, what
  // starts playing is rendered at once (Settle).
  void Record(const std::string& file) {
    recorder_.emplace(
        std::vector<std::string>{"sh", "-c",
                                 "exec parec --raw --format=s16le --rate=44100 --channels=2"
                                 " --latency-msec=20 -d \"$2\" >\"$0\" 2>\"$1\"",
                                 file, folder_ + "/recorder-log.txt", Heard()},
        EnvironmentWith(ClientEnv()));
    Settle();
  }

  std::optional<std::string> Pactl(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{"pactl"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env = ClientEnv();
    env.push_back("LC_ALL=C");  // its words are read
    return RunTool(argv, EnvironmentWith(env));
  }

  // The state PipeWire gives the node of that name (running, idle,
  // suspended), from pw-dump; nothing where there is none.
  std::optional<std::string> NodeState(const std::string& name) const {
    const auto dump = RunTool({"pw-dump"}, EnvironmentWith(ClientEnv()));
    if (!dump) return std::nullopt;
    const QJsonArray objects = QJsonDocument::fromJson(QByteArray::fromStdString(*dump)).array();
    for (const QJsonValue& object : objects) {
      const QJsonObject info = object.toObject().value("info").toObject();
      const QJsonObject props = info.value("props").toObject();
      if (props.value("node.name").toString().toStdString() == name) {
        return info.value("state").toString().toStdString();
      }
    }
    return std::nullopt;
  }

  // The source that carries what the sink finally plays.
  virtual std::string Heard() const { return Sink() + ".monitor"; }

  // Ends the server at once, as a crash would (the recorder goes too).
  virtual void Kill() = 0;

 protected:
  // Waits until a stream that starts now is rendered at once.
  virtual void Settle() {}
  explicit SoundServer(std::string folder) : folder_(std::move(folder)) {
    for (const char* sub : {"/runtime/pulse", "/home", "/config"}) {
      QDir().mkpath(QString::fromStdString(folder_ + sub));
    }
    WriteFile(folder_ + "/client.conf", "autospawn = no\n");
  }
  bool WaitUntil(const std::vector<std::string>& probe, const std::string& expected = {}) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      auto out = RunTool(probe, EnvironmentWith(ClientEnv()));
      if (out && out->find(expected) != std::string::npos) return ready_ = true;
      std::this_thread::sleep_for(25ms);
    }
    return false;
  }

  std::string folder_;
  bool ready_ = false;
  std::optional<Child> recorder_;
};

// PulseAudio with one null sink, which rewinds unless told not to.
class PulseAudioServer final : public SoundServer {
 public:
  enum class Sink { Rewinding, NoRewinds, None };
  // Without the sink it refuses every playback stream.
  explicit PulseAudioServer(const std::string& folder, Sink sink = Sink::Rewinding)
      : SoundServer(folder), rewinds_(sink == Sink::Rewinding) {
    std::string script;
    if (sink != Sink::None) {
      script += "load-module module-null-sink " + SinkOptions(44100) +
                "\nset-default-sink sonelka_sink\n";
    }
    if (rewinds_) {
      script += "load-module module-null-sink " + kHeardSinkOptions +
                "\nload-module module-loopback " + kLoopbackOptions + "\n";
    }
    script += "load-module module-native-protocol-unix auth-anonymous=1 socket=" + folder_ +
              "/runtime/pulse/native\n";
    WriteFile(folder_ + "/server.pa", script);
    server_.emplace(
        std::vector<std::string>{"pulseaudio", "-n", "-F", folder_ + "/server.pa", "--daemonize=no",
                                 "--exit-idle-time=-1", "--use-pid-file=no", "--system=no",
                                 "--realtime=no", "--high-priority=no", "--log-target=stderr",
                                 "--resample-method=trivial"},
        EnvironmentWith({"XDG_RUNTIME_DIR=" + folder_ + "/runtime", "HOME=" + folder_ + "/home",
                         "PULSE_RUNTIME_PATH=" + folder_ + "/runtime/pulse"}),
        folder_ + "/server-log.txt");
    WaitUntil({"pactl", "info"});
  }
  std::string Name() const override { return rewinds_ ? "PulseAudio" : "PulseAudioNoRewinds"; }
  std::string Sink() const override { return "sonelka_sink"; }
  std::string Heard() const override {
    return rewinds_ ? "sonelka_heard.monitor" : Sink() + ".monitor";
  }
  void Kill() override {
    recorder_.reset();
    server_.reset();
  }

 protected:
  // A null sink that has just been loaded renders two seconds of silence
  // ahead, its latency while nobody asks for less, and then rewinds no more
  // than a block of the lower latency the recorder asks for: what starts
  // before that silence has played is heard up to two seconds late, paplay's
  // sound as much as ours. So the tests begin once the sink has caught up.
  void Settle() override {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto sinks = Pactl({"list", "sinks"});
      const auto at = sinks ? sinks->find("Latency: ") : std::string::npos;
      if (at == std::string::npos) return;
      if (std::strtoll(sinks->c_str() + at + 9, nullptr, 10) < 100000) return;  // microseconds
      std::this_thread::sleep_for(25ms);
    }
  }

 public:
  // A sink's rate is fixed while it exists: the user's change of it loads
  // the sink anew, and the streams on the old one are ended (the recorder's
  // too). False when the server does not do it.
  bool LoadSinkAnew(int rate) {
    // The loopback and the sink it plays into go first: the streams of a
    // sink that goes are moved to any other sink there is. The recording
    // ends as it does where it records the sink itself, with what went out
    // before: the loopback drops what it still holds as it goes.
    recorder_.reset();
    for (const char* heard : {"module-loopback", "sink_name=sonelka_heard"}) {
      const auto index = ModuleIndex(heard);
      if (!index.empty() && !Pactl({"unload-module", index})) return false;
    }
    const auto sink = ModuleIndex("module-null-sink");
    if (sink.empty() || !Pactl({"unload-module", sink}) ||
        !Pactl({"load-module", "module-null-sink", SinkOptions(rate)}) ||
        !Pactl({"set-default-sink", Sink()})) {
      return false;
    }
    return !rewinds_ || (Pactl({"load-module", "module-null-sink", kHeardSinkOptions}) &&
                         Pactl({"load-module", "module-loopback", kLoopbackOptions}));
  }

 private:
  // The index of the first module whose line names `text`, or nothing.
  std::string ModuleIndex(const std::string& text) const {
    const auto modules = Pactl({"list", "short", "modules"});
    const auto at = modules ? modules->find(text) : std::string::npos;
    if (at == std::string::npos) return {};
    const std::string line = modules->substr(modules->rfind('\n', at) + 1);
    return line.substr(0, line.find_first_of(" \t"));
  }
  std::string SinkOptions(int rate) const {
    return "sink_name=sonelka_sink rate=" + std::to_string(rate) + " channels=2 format=s16le" +
           (rewinds_ ? "" : " norewinds=1");
  }

  // A sink that rewinds takes back what it has rendered ahead, but its
  // monitor has already handed that on to a recorder: a recording of it
  // holds sound that was never heard. A loopback takes such rewinds back
  // from its own queue, so a second sink, one that cannot rewind, plays what
  // the first finally played. At one rate and without rate adjustments, the
  // trivial resampler copies it sample for sample. Its queue of 100 ms holds
  // more than the sink can take back at the latency the players ask for;
  // at seconds it was seen to add and drop sound to keep its latency.
  static inline const std::string kHeardSinkOptions =
      "sink_name=sonelka_heard rate=44100 channels=2 format=s16le norewinds=1";
  static inline const std::string kLoopbackOptions =
      "source=sonelka_sink.monitor sink=sonelka_heard adjust_time=0 latency_msec=100"
      " source_dont_move=1 sink_dont_move=1";

  bool rewinds_;
  std::optional<Child> server_;
};

// PipeWire, WirePlumber and pipewire-pulse, headless, with a null sink
// "test_sink" at a fixed 44.1 kHz clock. Sonelka speaks to it natively, or
// through its PulseAudio server.
class PipeWireServer final : public SoundServer {
 public:
  explicit PipeWireServer(const std::string& folder, bool throughPulse = false)
      : SoundServer(folder), throughPulse_(throughPulse) {
    // The null sink and a headless WirePlumber, as the benchmarks use them.
    RunTool({"cp", "-r", std::string(PIPEWIRE_TEST_CONFIG) + "/.", folder_ + "/config"},
            EnvironmentWith({}));
    const auto env = EnvironmentWith(ServerEnv());
    pipewire_.emplace(std::vector<std::string>{"pipewire"}, env, folder_ + "/server-log.txt");
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!Exists(folder_ + "/runtime/pipewire-0") &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(25ms);
    }
    wireplumber_.emplace(std::vector<std::string>{"wireplumber"}, env,
                         folder_ + "/wireplumber-log.txt");
    pulse_.emplace(std::vector<std::string>{"pipewire-pulse"}, env, folder_ + "/pulse-log.txt");
    if (WaitUntil({"pactl", "info"})) {
      ready_ = false;
      WaitUntil({"pw-metadata", "-n", "default", "0", "default.audio.sink"}, "\"test_sink\"");
    }
  }
  std::string Name() const override { return throughPulse_ ? "PipeWirePulse" : "PipeWire"; }
  std::string Sink() const override { return "test_sink"; }
  std::string OutputChoice() const override {
    return throughPulse_ ? "SONELKA_OUTPUT=pulse" : "SONELKA_OUTPUT";
  }
  bool ThroughPulse() const override { return throughPulse_; }
  // What the client speaks to goes: the PulseAudio server, or PipeWire.
  void Kill() override {
    recorder_.reset();
    pulse_.reset();
    if (throughPulse_) return;
    wireplumber_.reset();
    pipewire_.reset();
  }
  // Stopped in the order the recipe gives: the Pulse server first.
  ~PipeWireServer() override {
    recorder_.reset();
    pulse_.reset();
    wireplumber_.reset();
    pipewire_.reset();
  }

 private:
  std::vector<std::string> ServerEnv() const {
    std::vector<std::string> env = ClientEnv();
    env.push_back("PIPEWIRE_RUNTIME_DIR=" + folder_ + "/runtime");
    env.push_back("PULSE_RUNTIME_PATH=" + folder_ + "/runtime/pulse");
    env.push_back("XDG_STATE_HOME=" + folder_ + "/home");
    env.push_back("PIPEWIRE_REMOTE");
    return env;
  }

  bool throughPulse_;

  std::optional<Child> pipewire_;
  std::optional<Child> wireplumber_;
  std::optional<Child> pulse_;
};

// The graph cycle of the private PipeWire while a test records its sink:
// the quantum the native output and the recorder ask for
// (testsupport/pipewire-config allows no smaller one).
constexpr std::size_t kGraphCycleFrames = 512;

// PipeWire on a busy machine now and then plays whole graph cycles of
// silence, or seldom of something else, in place of sound that was queued,
// or before it (paplay's sound too), also the first cycles of a title that
// begins: such pieces are joined and counted, and only on PipeWire. A pause
// is longer than a few cycles (4096 frames) and skips no frame.
inline std::vector<player::Piece> JoinLostCycles(const std::vector<player::Piece>& pieces,
                                                 int& lost) {
  constexpr std::size_t cycle = kGraphCycleFrames;
  std::vector<player::Piece> joined;
  for (player::Piece p : pieces) {
    if (p.id < 0 && p.frames % cycle == 0 && p.frames <= 4096) {
      ++lost;
      continue;
    }
    const bool begins = joined.empty() || joined.back().id != p.id;
    if (begins && p.first > 0 && p.first <= 2048 && p.first % cycle == 0) {
      ++lost;
      p.frames += p.first;
      p.first = 0;
    }
    if (!joined.empty()) {
      player::Piece& last = joined.back();
      const std::size_t end = last.first + last.frames;
      const bool replaced = p.first > end && (p.first - end) % cycle == 0;
      const bool inserted = p.first == end && p.silenceBefore <= 4096;
      if (p.id == last.id && (replaced || inserted) && p.silenceBefore % cycle == 0) {
        ++lost;
        last.frames = p.first + p.frames - last.first;
        continue;
      }
    }
    joined.push_back(p);
  }
  return joined;
}

// PipeWire's PulseAudio server on a loaded machine was seen to leave part of
// a graph cycle (at 1024-frame cycles 577 to 647 frames) unplayed just before
// the point a pause was written at, as it replaces whole cycles with silence
// within a title (JoinLostCycles). The frames it left out between the paused
// piece and the one that resumes it, printed; less than a cycle, or 0.
inline std::size_t UnplayedBeforePause(const player::Piece& paused, const player::Piece& resumed) {
  const std::size_t end = paused.first + paused.frames;
  if (resumed.first <= end || resumed.first - end >= kGraphCycleFrames) return 0;
  std::printf("[ server  ] PipeWirePulse: %zu frames before the pause not played\n",
              resumed.first - end);
  return resumed.first - end;
}

// The kinds, as test parameters name them.
inline const std::vector<std::string> kServers = {"PulseAudio", "PulseAudioNoRewinds", "PipeWire",
                                                  "PipeWirePulse"};

inline std::unique_ptr<SoundServer> StartServer(const std::string& kind,
                                                const std::string& folder) {
  if (kind == "PipeWire") return std::make_unique<PipeWireServer>(folder);
  if (kind == "PipeWirePulse") return std::make_unique<PipeWireServer>(folder, true);
  return std::make_unique<PulseAudioServer>(folder, kind == "PulseAudio"
                                                        ? PulseAudioServer::Sink::Rewinding
                                                        : PulseAudioServer::Sink::NoRewinds);
}

}  // namespace pulse_servers

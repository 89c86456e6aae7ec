// The sound-server outputs on their own, through private servers of every
// kind users have (pulse_servers.h): a buffer arrives bit-exact,
// a Stop and a Play resume exactly after the last frame that went out, an
// idle stream is corked, a server that refuses the stream or dies is a
// missing or lost device. Latencies are printed, never asserted.
#include <gtest/gtest.h>
#include <poll.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "TitleSamples.h"
#include "dsound/DSound.h"
#include "dsound/Output.h"
#include "platform/Event.h"
#include "pulse_servers.h"

namespace {

using namespace pulse_servers;
using namespace player;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kServerTitleFrames = 2 * kRate;

bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = Clock::now() + kPatience;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::string Describe(const std::vector<Piece>& pieces) {
  std::string text;
  for (const Piece& p : pieces) {
    text += "{title " + std::to_string(p.id) + ", " + std::to_string(p.first) + "+" +
            std::to_string(p.frames) + " after " + std::to_string(p.silenceBefore) + "} ";
  }
  return text;
}

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The recording's left channel from frame `from` on: the polls read only
// the new tail, so that the test itself does not load the machine it measures.
Samples ReadRaw(const std::string& path, std::size_t from = 0) {
  std::ifstream file(path, std::ios::binary);
  file.seekg(static_cast<std::streamoff>(from * 4));
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  Samples samples(bytes.size() / 2);
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

struct Releaser {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T>
using Ref = std::unique_ptr<T, Releaser>;

class PulseOutputBase : public ::testing::Test {
 public:
  // Frames recorded so far, and the time until a frame after `from` that
  // is sound (or silence) arrives.
  std::size_t Recorded() const { return std::filesystem::file_size(sound_) / 4; }
  double MsUntil(std::size_t from, bool sound) const {
    const auto start = Clock::now();
    WaitFor([&] {
      const Samples samples = ReadRaw(sound_, from);
      for (std::size_t f = 0; f < samples.size() / 2; ++f) {
        if ((samples[2 * f] != 0) == sound) return true;
      }
      return false;
    });
    return MsSince(start);
  }
  const std::string& Sound() const { return sound_; }
  static DWORD Status(IDirectSoundBuffer* buffer) {
    DWORD status = 0;
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    return status;
  }
  static DWORD Cursor(IDirectSoundBuffer* buffer) {
    DWORD play = 0;
    DWORD write = 0;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    return play;
  }

 protected:
  void TearDown() override {
    ds_.reset();
    dsound::CloseDeviceOutput();
    dsound::UseDeviceOutput();
    if (!server_) return;
    for (const std::string& entry : server_->ClientEnv()) {
      ::unsetenv(entry.substr(0, entry.find('=')).c_str());
    }
  }

  // A server of the kind, recorded, and this process as its client.
  void StartServer(const std::string& kind, bool withSink = true) {
    ASSERT_TRUE(dir_.isValid());
    dsound::CloseDeviceOutput();
    server_.reset();
    const std::string folder = dir_.path().toStdString() + "/server" + std::to_string(++servers_);
    if (withSink) {
      server_ = pulse_servers::StartServer(kind, folder);
    } else {
      server_ = std::make_unique<PulseAudioServer>(folder, PulseAudioServer::Sink::None);
    }
    ASSERT_TRUE(server_->Ready()) << server_->Log();
    for (const std::string& entry : server_->ClientEnv()) {
      const auto eq = entry.find('=');
      if (eq == std::string::npos) {
        ::unsetenv(entry.c_str());
      } else {
        ::setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
      }
    }
    if (server_->ThroughPulse()) {
      dsound::UsePulseOutput();
    } else {
      dsound::UsePipeWireOutput();
    }
    if (!withSink) return;
    sound_ = folder + "/sound.raw";
    server_->Record(sound_);
    // The recorder runs once silence arrives.
    ASSERT_TRUE(WaitFor([&] { return ReadFile(sound_).size() > 4 * 4096; }));
  }

  HRESULT Create() {
    IDirectSound* raw = nullptr;
    const HRESULT result = DirectSoundCreate(nullptr, &raw, nullptr);
    ds_.reset(raw);
    return result;
  }

  Ref<IDirectSoundBuffer> Title(int id, std::size_t frames) {
    const Samples samples = TitleSamples(id, frames);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
    DSBUFFERDESC desc{20, 0x18180, static_cast<DWORD>(samples.size() * 2), 0, &format};
    IDirectSoundBuffer* raw = nullptr;
    EXPECT_EQ(ds_->CreateSoundBuffer(&desc, &raw, nullptr), DS_OK);
    Ref<IDirectSoundBuffer> buffer(raw);
    void* audio = nullptr;
    DWORD bytes = 0;
    EXPECT_EQ(buffer->Lock(0, 0, &audio, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    std::memcpy(audio, samples.data(), bytes);
    EXPECT_EQ(buffer->Unlock(audio, bytes, nullptr, 0), DS_OK);
    return buffer;
  }

  // The stream is corked, or on PipeWire inactive: the graph may idle.
  bool Idle() const {
    if (server_->ThroughPulse()) {
      const auto list = server_->Pactl({"list", "sink-inputs"});
      return list && list->find("Corked: yes") != std::string::npos;
    }
    const auto state = server_->NodeState("Sonelka");
    return state && *state != "running";
  }

  QTemporaryDir dir_;
  int servers_ = 0;
  std::unique_ptr<SoundServer> server_;
  std::string sound_;
  Ref<IDirectSound> ds_;
};

class PulseOutputTest : public PulseOutputBase, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override { StartServer(GetParam()); }
};

// Plays the title to its end with a pause after 3/4 s; what arrived, the
// title's pieces.
std::vector<Piece> PausedPlay(PulseOutputBase& test, IDirectSoundBuffer* title, const char* kind) {
  EXPECT_EQ(title->SetCurrentPosition(0), DS_OK);
  const std::size_t start = test.Recorded();
  std::size_t from = start;
  EXPECT_EQ(title->Play(0, 0, 0), DS_OK);
  std::printf("[ latency ] %s: Play to the first sample at the sink: %.1f ms\n", kind,
              test.MsUntil(from, true));
  EXPECT_TRUE(WaitFor([&] { return PulseOutputBase::Cursor(title) >= kRate * 4 * 3 / 4; }));
  from = test.Recorded();
  EXPECT_EQ(title->Stop(), DS_OK);
  std::printf("[ latency ] %s: Stop to silence at the sink: %.1f ms\n", kind,
              test.MsUntil(from, false));
  std::this_thread::sleep_for(300ms);  // the server's queue must not play on meanwhile
  EXPECT_EQ(title->Play(0, 0, 0), DS_OK);
  EXPECT_TRUE(WaitFor([&] { return PulseOutputBase::Status(title) == 0; }));
  std::this_thread::sleep_for(400ms);  // the tail arrives at the recorder
  Samples sound = ReadRaw(test.Sound());
  sound.erase(sound.begin(), sound.begin() + static_cast<std::ptrdiff_t>(2 * start));
  return Pieces(sound);
}

// Both cores busy, as when a build runs beside the player: two processes
// that never sleep, ended by their process ids.
class BusyCores {
 public:
  BusyCores() {
    for (auto& spinner : spinners_) {
      spinner.emplace(std::vector<std::string>{"sh", "-c", "while :; do :; done"},
                      EnvironmentWith({}));
    }
  }

 private:
  std::optional<Child> spinners_[2];
};

// The title arrives whole around a pause; the pieces, with what PipeWire's
// PulseAudio server loses on a busy machine joined (and counted) again.
std::vector<Piece> HeardAroundAPause(PulseOutputBase& test, IDirectSoundBuffer* title,
                                     const std::string& kind) {
  std::vector<Piece> heard = PausedPlay(test, title, kind.c_str());
  std::size_t unplayed = 0;
  if (kind == "PipeWirePulse") {
    int lost = 0;
    heard = JoinLostCycles(heard, lost);
    std::printf("[ server  ] PipeWirePulse: %d graph cycles of silence in place of sound\n", lost);
    if (heard.size() == 2) unplayed = UnplayedBeforePause(heard[0], heard[1]);
  }
  // Nothing lost (but what PipeWire's PulseAudio server left unplayed) or
  // repeated around the pause, every sample as it was.
  EXPECT_EQ(heard.size(), 2u) << Describe(heard);
  if (heard.size() != 2) return heard;
  const std::size_t pausedAt = heard[0].frames + unplayed;
  EXPECT_EQ(heard[0], (Piece{1, 0, pausedAt - unplayed, 0}));
  EXPECT_EQ(heard[1], (Piece{1, pausedAt, kServerTitleFrames - pausedAt, 0}));
  return heard;
}

TEST_P(PulseOutputTest, PausedAndResumedTitleArrivesWholeAndTheIdleStreamIsCorked) {
  ASSERT_EQ(Create(), DS_OK);
  auto title = Title(1, kServerTitleFrames);
  HeardAroundAPause(*this, title.get(), GetParam());
  if (HasFailure()) return;
  const auto ended = Clock::now();

  ASSERT_TRUE(WaitFor([&] { return Idle(); })) << *server_->Pactl({"list", "sink-inputs"});
  std::printf("[ idle    ] %s: idle %.0f ms after the end\n", GetParam().c_str(), MsSince(ended));

  const std::size_t from = Recorded();
  ASSERT_EQ(title->Play(0, 0, 0), DS_OK);
  std::printf("[ latency ] %s: Play on an idle stream to the first sample: %.1f ms\n",
              GetParam().c_str(), MsUntil(from, true));
}

TEST_P(PulseOutputTest, WithBothCoresBusyTheTitleStillArrivesWholeAroundAPause) {
  ASSERT_EQ(Create(), DS_OK);
  auto title = Title(1, kServerTitleFrames);
  BusyCores busy;
  HeardAroundAPause(*this, title.get(), GetParam());
}

TEST_P(PulseOutputTest, AServerThatDiesMidTitleIsALostDeviceAndFoundAgainOnTheNextCreate) {
  ASSERT_EQ(Create(), DS_OK);
  auto title = Title(2, kServerTitleFrames);
  ASSERT_EQ(title->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  MsUntil(0, true);
  server_->Kill();
  // The title ends as on an unplugged card: its buffer stops.
  ASSERT_TRUE(WaitFor([&] { return Status(title.get()) == 0; }));
  EXPECT_EQ(title->Play(0, 0, DSBPLAY_LOOPING), DSERR_INVALIDCALL);
  title.reset();
  EXPECT_EQ(Create(), DSERR_NODRIVER);

  StartServer(GetParam());
  ASSERT_EQ(Create(), DS_OK);
  auto again = Title(3, kRate / 2);
  ASSERT_EQ(again->Play(0, 0, 0), DS_OK);
  ASSERT_TRUE(WaitFor([&] { return Status(again.get()) == 0; }));
  ASSERT_TRUE(WaitFor([&] { return !Pieces(ReadRaw(sound_)).empty(); }));
  std::vector<Piece> heard = Pieces(ReadRaw(sound_));
  int lost = 0;
  if (GetParam() == "PipeWirePulse") heard = JoinLostCycles(heard, lost);
  const Piece first = heard.front();
  EXPECT_EQ(first.id, 3);
  EXPECT_EQ(first.first, 0u);
}

// Plays `first` from its start, and `second` from its start on the stop
// event of `first`; the silence between them as recorded, or nothing where
// they did not arrive whole.
std::optional<std::size_t> SilenceAtAStopEvent(PulseOutputBase& test, IDirectSoundBuffer* first,
                                               IDirectSoundBuffer* second, HANDLE stopped,
                                               const std::string& kind) {
  const std::size_t frames = kRate / 2;
  EXPECT_EQ(first->SetCurrentPosition(0), DS_OK);
  EXPECT_EQ(second->SetCurrentPosition(0), DS_OK);
  const std::size_t start = test.Recorded();
  EXPECT_EQ(first->Play(0, 0, 0), DS_OK);
  pollfd wait{stopped->Fd(), POLLIN, 0};
  if (poll(&wait, 1, static_cast<int>(kPatience / 1ms)) != 1) {
    ADD_FAILURE() << "the first title never stopped";
    return std::nullopt;
  }
  EXPECT_EQ(second->Play(0, 0, 0), DS_OK);
  stopped->TryConsume();
  if (!WaitFor([&] { return PulseOutputBase::Status(second) == 0; })) {
    ADD_FAILURE() << "the second title never stopped";
    return std::nullopt;
  }
  std::vector<Piece> heard;
  WaitFor([&] {
    heard = Pieces(ReadRaw(test.Sound(), start));
    return !heard.empty() && heard.back().id == 2 &&
           heard.back().first + heard.back().frames == frames;
  });
  const bool whole =
      heard.size() == 2 && heard[0] == Piece{1, 0, frames, 0} && heard[1] == Piece{2, 0, frames, 0};
  const std::string seen =
      whole ? "silence between the titles: " + std::to_string(heard[1].silenceBefore) + " frames"
            : "not whole: " + Describe(heard);
  std::printf("[ latency ] %s: %s\n", kind.c_str(), seen.c_str());
  // Only PipeWire's PulseAudio server may lose a cycle; our own outputs
  // must bring both titles whole on every try.
  if (kind != "PipeWirePulse") {
    EXPECT_TRUE(whole) << seen;
  }
  if (!whole) return std::nullopt;
  return heard[1].silenceBefore;
}

// The window starts the next title on the stop event of the one before. It
// follows with less silence than one of PipeWire's graph cycles
// (kGraphCycleFrames) on every server: the libpulse output writes it over
// what is queued, and the native one's event comes as the cycle holding the
// end goes out. (Were it signalled once that cycle had been played, the next
// cycle would go out silent first.) A busy machine may keep this thread from
// starting the title within a cycle, or PipeWire's PulseAudio server lose a
// cycle: up to three tries, each of which must bring both titles whole but
// there.
TEST_P(PulseOutputTest, ATitleStartedOnTheStopEventOfTheOneBeforeFollowsWithinAGraphCycle) {
  ASSERT_EQ(Create(), DS_OK);
  auto first = Title(1, kRate / 2);
  auto second = Title(2, kRate / 2);
  HANDLE stopped = CreateEvent();
  void* notify = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IDirectSoundNotify, &notify), DS_OK);
  const DSBPOSITIONNOTIFY position{DSBPN_OFFSETSTOP, stopped};
  EXPECT_EQ(static_cast<IDirectSoundNotify*>(notify)->SetNotificationPositions(1, &position),
            DS_OK);
  static_cast<IDirectSoundNotify*>(notify)->Release();
  bool followed = false;
  for (int attempt = 0; attempt < 3 && !followed && !HasFailure(); ++attempt) {
    const auto silence = SilenceAtAStopEvent(*this, first.get(), second.get(), stopped, GetParam());
    followed = silence && *silence < kGraphCycleFrames;
  }
  CloseHandle(stopped);
  EXPECT_TRUE(followed);
}

// A PulseAudio sink's rate changes only as the sink is loaded anew, which
// ends the streams on the old one: a lost device, as a server that dies.
// The title before plays whole, the one playing ends with what had arrived
// of it in order, and the next device plays on the new sink, which
// resamples it (so only that it plays to its end and is heard is checked
// there). PipeWire resamples each stream itself when its
// graph changes rate; its test set-up keeps the null sink at 44.1 kHz.
class SinkRateChangeTest : public PulseOutputTest {};

TEST_P(SinkRateChangeTest, ASinkLoadedAnewAtAnotherRateIsALostDeviceAndTheNextTitlePlaysThere) {
  ASSERT_EQ(Create(), DS_OK);
  auto before = Title(4, kRate / 2);
  ASSERT_EQ(before->Play(0, 0, 0), DS_OK);
  ASSERT_TRUE(WaitFor([&] { return Status(before.get()) == 0; }));
  auto playing = Title(5, kServerTitleFrames);
  const std::size_t from = Recorded();
  ASSERT_EQ(playing->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  MsUntil(from, true);
  ASSERT_TRUE(WaitFor([&] { return Cursor(playing.get()) >= kRate * 4; }));  // a second

  auto& server = static_cast<PulseAudioServer&>(*server_);
  ASSERT_TRUE(server.LoadSinkAnew(48000)) << server.Log();
  ASSERT_TRUE(WaitFor([&] { return Status(playing.get()) == 0; }));
  EXPECT_EQ(playing->Play(0, 0, DSBPLAY_LOOPING), DSERR_INVALIDCALL);

  const std::vector<Piece> heard = Pieces(ReadRaw(Sound()));
  ASSERT_GE(heard.size(), 2u) << Describe(heard);
  EXPECT_EQ(heard[0], (Piece{4, 0, kRate / 2, 0})) << Describe(heard);
  // Title 5 from its start, in order, up to where the old sink went.
  EXPECT_EQ(heard[1].id, 5) << Describe(heard);
  EXPECT_EQ(heard[1].first, 0u) << Describe(heard);
  EXPECT_GE(heard[1].frames, kRate / 2) << Describe(heard);
  for (std::size_t i = 2; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].id, 5) << Describe(heard);
    EXPECT_EQ(heard[i].first, heard[i - 1].first + heard[i - 1].frames) << Describe(heard);
  }

  playing.reset();
  before.reset();
  ASSERT_EQ(Create(), DS_OK);
  const std::string resampled = Sound() + ".48k";
  server.Record(resampled);
  ASSERT_TRUE(WaitFor([&] { return ReadFile(resampled).size() > 4 * 4096; }));
  auto after = Title(6, kRate / 2);
  ASSERT_EQ(after->Play(0, 0, 0), DS_OK);
  ASSERT_TRUE(WaitFor([&] { return Status(after.get()) == 0; }));
  EXPECT_TRUE(WaitFor([&] {
    const Samples samples = ReadRaw(resampled);
    return std::any_of(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
  }));
}

TEST_F(PulseOutputBase, APulseAudioServerThatRefusesTheStreamIsNoDevice) {
  StartServer("PulseAudio", /*withSink=*/false);
  EXPECT_EQ(Create(), DSERR_NODRIVER);
}

INSTANTIATE_TEST_SUITE_P(Servers, PulseOutputTest, ::testing::ValuesIn(kServers),
                         [](const auto& param) { return param.param; });
INSTANTIATE_TEST_SUITE_P(PulseAudioSinks, SinkRateChangeTest,
                         ::testing::Values("PulseAudio", "PulseAudioNoRewinds"),
                         [](const auto& param) { return param.param; });

}  // namespace

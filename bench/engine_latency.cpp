// Plays a 60 s title in real time through SDL (the "dummy" driver unless
// SDL_AUDIODRIVER says otherwise), first on an idle machine, then with every
// core kept busy, and prints how long refills and notification dispatches
// take, and how often a half was played before its refill had ended.
//
// dispatch = from the mixer passing a notification position (the moment it
//            signals the event) to the end of the refill it triggers
// refill   = LoadNextChunk alone
// underrun = after a refill the play cursor already stands in the half
//            that was refilled
//
// The dispatch is also taken apart along its path:
// wake     = from the signal to the notification thread leaving its wait
// handover = from there to the handler starting in the main thread (the
//            synchronized call: posting the step, waking the main thread)
//
// Pass "idle" to play only the first title.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dsound/Output.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Synchronize.h"
#include "platform/Thread.h"
#include "sound/TDSound.h"
#include "sound/TDSoundStreamBuffer.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestSynchronizer.h"
#include "wave/WavHeader.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTitleSeconds = 60;
constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kBytesPerSecond = kRate * 4;

// The two half events and when the mixer last signalled each.
std::atomic<const platform::Event*> watched[2];
std::atomic<std::int64_t> signalledAt[2];

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

void NoteSignal(const platform::Event* event) {
  for (int i = 0; i < 2; ++i) {
    if (watched[i].load(std::memory_order_relaxed) == event) signalledAt[i].store(NowNs());
  }
}

// When the notification thread last left its wait. It takes the place of
// the test support's idle registry, which this program does not need, so the
// wait costs what it costs in the player plus one clock reading.
class WakeTimer final : public platform::WorkerObserver {
 public:
  void Announced() override {}
  void Withdrawn() override {}
  void Started() override {}
  void Ended() override {}
  void Blocking(const int*, std::size_t) override {}
  void Woken() override { wokenAt.store(NowNs()); }

  std::atomic<std::int64_t> wokenAt{0};
};
WakeTimer wakeTimer;

std::string WriteTitle(const std::string& folder) {
  const std::string path = folder + "/title.wav";
  const std::uint32_t dataBytes = kBytesPerSecond * kTitleSeconds;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return {};
  const std::string header = wave::PcmWavHeader(2, kRate, 16, dataBytes);
  std::fwrite(header.data(), 1, header.size(), f);
  std::vector<std::int16_t> second(kRate * 2);
  for (std::size_t i = 0; i < second.size(); ++i) {
    second[i] = static_cast<std::int16_t>((i * 37) % 2000 - 1000);  // quiet, never silent
  }
  for (int s = 0; s < kTitleSeconds; ++s) std::fwrite(second.data(), 2, second.size(), f);
  std::fclose(f);
  return path;
}

struct Figures {
  std::vector<double> refillMs;
  std::vector<double> dispatchMs;
  std::vector<double> wakeMs;
  std::vector<double> handoverMs;
  int underruns = 0;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

void Print(const char* prefix, const Figures& f) {
  std::printf("%s_refill_ms_p50=%.3f\n", prefix, Percentile(f.refillMs, 0.50));
  std::printf("%s_refill_ms_p99=%.3f\n", prefix, Percentile(f.refillMs, 0.99));
  std::printf("%s_dispatch_ms_p50=%.3f\n", prefix, Percentile(f.dispatchMs, 0.50));
  std::printf("%s_dispatch_ms_p99=%.3f\n", prefix, Percentile(f.dispatchMs, 0.99));
  std::printf("%s_dispatch_ms_max=%.3f\n", prefix, Percentile(f.dispatchMs, 1.0));
  for (double p : {0.50, 0.99}) {
    const int n = static_cast<int>(p * 100);
    std::printf("%s_wake_ms_p%d=%.3f\n", prefix, n, Percentile(f.wakeMs, p));
    std::printf("%s_handover_ms_p%d=%.3f\n", prefix, n, Percentile(f.handoverMs, p));
  }
  std::printf("%s_underruns=%d\n", prefix, f.underruns);
  std::fflush(stdout);
}

// One title from Rewind to its stop notification, as the main window plays it.
bool PlayTitle(const std::string& path, platform::TestSynchronizer& sync, Figures& figures) {
  platform::TComponent owner(nullptr);
  if (!DirectSoundInitialize(&owner)) {
    std::fprintf(stderr, "no sound device\n");
    return false;
  }
  DSoundObject->SetCooperativeLevel(&owner, DSSCL_PRIORITY);
  SetPrimaryBufferFormat(2, 16, kRate);
  auto* buffer = new TDSoundStreamBuffer(&owner);
  buffer->LoadFromFile(path, 0x18180);
  DSBCAPS caps{};
  caps.dwSize = 20;
  buffer->BufferObject->GetCaps(&caps);
  const DWORD size = caps.dwBufferBytes;
  const DWORD half = size / 2;
  buffer->AddNotification(half - 1);
  buffer->AddNotification(size - 1);
  buffer->AddNotification(DSBPN_OFFSETSTOP);
  for (int i = 0; i < 2; ++i) watched[i] = buffer->Notifications[i]->Event.get();

  bool ended = false;
  buffer->SetOnNotify([&](platform::TObject*) {
    const int eventNo = buffer->EventNo;
    if (eventNo == 2) {
      ended = true;
      return;
    }
    const std::int64_t start = NowNs();
    buffer->LoadNextChunk();
    const std::int64_t end = NowNs();
    const std::int64_t signalled = signalledAt[eventNo].load();
    const std::int64_t woken = wakeTimer.wokenAt.load();
    figures.refillMs.push_back(static_cast<double>(end - start) / 1e6);
    figures.dispatchMs.push_back(static_cast<double>(end - signalled) / 1e6);
    figures.wakeMs.push_back(static_cast<double>(woken - signalled) / 1e6);
    figures.handoverMs.push_back(static_cast<double>(start - woken) / 1e6);
    DWORD cursor = 0, write = 0;
    buffer->BufferObject->GetCurrentPosition(&cursor, &write);
    const bool inRefilledHalf = eventNo == 0 ? cursor < half : cursor >= half;
    if (inRefilledHalf) ++figures.underruns;
  });
  buffer->Rewind();
  buffer->Play(DSBPLAY_LOOPING);
  const auto deadline = Clock::now() + std::chrono::seconds(kTitleSeconds + 30);
  while (!ended && Clock::now() < deadline) {
    sync.WaitForStep(std::chrono::milliseconds(100));
    sync.Pump();
  }
  watched[0] = watched[1] = nullptr;
  DirectSoundFinalize();
  sync.Pump();
  return ended;
}

}  // namespace

int main(int argc, char** argv) {
  const bool idleOnly = argc > 1 && std::string(argv[1]) == "idle";
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testsupport::TempFolder folder("sonelka-engine-latency");
  const std::string path = WriteTitle(folder.Path());
  if (path.empty()) return 1;
  auto sync = std::make_shared<platform::TestSynchronizer>();
  platform::SetSynchronizer(sync);
  platform::SetEventSignalHook(&NoteSignal);
  platform::SetWorkerObserver(&wakeTimer);  // before any worker starts
  dsound::UseSdlOutput();

  Figures idle;
  bool ok = PlayTitle(path, *sync, idle);
  Print("idle", idle);
  if (idleOnly) {
    platform::SetEventSignalHook(nullptr);
    sync->Close();
    platform::WaitForThreadsToEnd(std::chrono::seconds(5));
    return ok ? 0 : 1;
  }

  std::atomic<bool> spinning{true};
  std::vector<std::thread> spinners;
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < cores; ++i) {
    spinners.emplace_back([&] {
      volatile std::uint64_t x = 0;
      while (spinning.load(std::memory_order_relaxed)) x = x + 1;
    });
  }
  Figures loaded;
  ok = PlayTitle(path, *sync, loaded) && ok;
  spinning = false;
  for (auto& t : spinners) t.join();
  Print("loaded", loaded);

  platform::SetEventSignalHook(nullptr);
  sync->Close();
  platform::WaitForThreadsToEnd(std::chrono::seconds(5));
  return ok ? 0 : 1;
}

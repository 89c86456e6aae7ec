// Figures of the sound-server output, through the server the environment
// names (bench/run.d/pulse.sh starts private ones; SONELKA_OUTPUT=pipewire
// speaks to PipeWire natively, anything else goes through libpulse):
//   pulse_bench wav FILE SECONDS       writes a quiet, never silent CD-audio title
//   pulse_bench latency RECORDING [LONGER]
//                                      the sink's monitor is being recorded raw
//                                      into RECORDING; prints start_ms (Play to
//                                      the first sample there), stop_ms (Stop to
//                                      silence) and title_change_extra_ms (the
//                                      silence between a title that ends and the
//                                      next one, started on its stop event; the
//                                      first is a second and LONGER frames long)
//   pulse_bench play FILE              plays FILE through the engine, as the
//                                      window does, to its stop event
//   pulse_bench usage PIDS SECONDS COMMAND...
//                                      runs COMMAND (which plays SECONDS of
//                                      sound) and prints its CPU and wake-ups
//                                      and those of the server processes PIDS
//                                      (comma-separated) per second of sound,
//                                      then the same per thread
#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dsound/DSound.h"
#include "dsound/Output.h"
#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Synchronize.h"
#include "platform/Thread.h"
#include "sound/TDSound.h"
#include "sound/TDSoundStreamBuffer.h"
#include "testsupport/TestSynchronizer.h"
#include "wave/WavHeader.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kRate = 44100;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The recording from frame `from` on.
std::vector<std::int16_t> ReadRaw(const std::string& path, std::size_t from = 0) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(from * 4));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Frames recorded so far; the first frame from `from` on that is (or is
// not) silent, waiting for it.
std::size_t Recorded(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  return static_cast<std::size_t>(in.tellg()) / 4;
}
double MsUntil(const std::string& path, std::size_t from, bool sound) {
  const auto start = Clock::now();
  while (MsSince(start) < 10000) {
    const auto samples = ReadRaw(path, from);
    for (std::size_t f = 0; f < samples.size() / 2; ++f) {
      if ((samples[2 * f] != 0 || samples[2 * f + 1] != 0) == sound) return MsSince(start);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return -1;
}

std::vector<std::int16_t> Quiet(std::size_t frames) {
  std::vector<std::int16_t> samples(frames * 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::int16_t>(static_cast<int>(i * 37 % 2000) - 1000);
    if (samples[i] == 0) samples[i] = 1;
  }
  return samples;
}

int WriteWav(const std::string& path, int seconds) {
  const std::uint32_t dataBytes = kRate * 4 * static_cast<std::uint32_t>(seconds);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 1;
  const std::string header = wave::PcmWavHeader(2, kRate, 16, dataBytes);
  std::fwrite(header.data(), 1, header.size(), f);
  const auto second = Quiet(kRate);
  for (int s = 0; s < seconds; ++s) std::fwrite(second.data(), 2, second.size(), f);
  return std::fclose(f) == 0 ? 0 : 1;
}

struct Releaser {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T>
using Ref = std::unique_ptr<T, Releaser>;

Ref<IDirectSoundBuffer> Title(IDirectSound* ds, std::size_t frames) {
  const auto samples = Quiet(frames);
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, kRate, kRate * 4, 4, 16, 0};
  DSBUFFERDESC desc{20, 0x18180, static_cast<DWORD>(samples.size() * 2), 0, &format};
  IDirectSoundBuffer* raw = nullptr;
  if (FAILED(ds->CreateSoundBuffer(&desc, &raw, nullptr))) return nullptr;
  Ref<IDirectSoundBuffer> buffer(raw);
  void* audio = nullptr;
  DWORD bytes = 0;
  buffer->Lock(0, 0, &audio, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER);
  std::memcpy(audio, samples.data(), bytes);
  buffer->Unlock(audio, bytes, nullptr, 0);
  return buffer;
}

// PipeWire natively when asked; else the PulseAudio protocol.
void UseServerOutput() {
  const char* output = std::getenv("SONELKA_OUTPUT");
  if (output && std::string(output) == "pipewire") {
    dsound::UsePipeWireOutput();
  } else {
    dsound::UsePulseOutput();
  }
}

// `longer`: frames the first title has beyond a second, so that runs can
// end it at other points of a graph cycle.
int Latency(const std::string& recording, std::size_t longer) {
  UseServerOutput();
  IDirectSound* raw = nullptr;
  if (FAILED(DirectSoundCreate(nullptr, &raw, nullptr))) return 1;
  Ref<IDirectSound> ds(raw);
  auto first = Title(ds.get(), kRate + longer);
  auto second = Title(ds.get(), kRate / 2);
  if (!first || !second) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // corked by now

  std::size_t from = Recorded(recording);
  first->Play(0, 0, DSBPLAY_LOOPING);
  std::printf("start_ms=%.1f\n", MsUntil(recording, from, true));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  from = Recorded(recording);
  first->Stop();
  std::printf("stop_ms=%.1f\n", MsUntil(recording, from, false));

  // A title that ends, and the next started on its stop event.
  HANDLE stopped = CreateEvent();
  void* notify = nullptr;
  first->QueryInterface(IID_IDirectSoundNotify, &notify);
  DSBPOSITIONNOTIFY position{DSBPN_OFFSETSTOP, stopped};
  static_cast<IDirectSoundNotify*>(notify)->SetNotificationPositions(1, &position);
  static_cast<IDirectSoundNotify*>(notify)->Release();
  first->SetCurrentPosition(0);
  from = Recorded(recording);
  first->Play(0, 0, 0);
  pollfd wait{stopped->Fd(), POLLIN, 0};
  if (poll(&wait, 1, 10000) != 1) return 1;
  second->Play(0, 0, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const auto samples = ReadRaw(recording, from);
  std::size_t f = 0;
  auto silent = [&](std::size_t i) { return samples[2 * i] == 0 && samples[2 * i + 1] == 0; };
  while (f < samples.size() / 2 && silent(f)) ++f;
  while (f < samples.size() / 2 && !silent(f)) ++f;
  std::size_t gap = 0;
  while (f < samples.size() / 2 && silent(f)) ++f, ++gap;
  std::printf("title_change_extra_ms=%.1f\n", static_cast<double>(gap) * 1000.0 / kRate);
  return 0;
}

// Nanoseconds on a CPU, /proc/PID/task/TID/schedstat's first field: exact,
// where stat's utime and stime count 10 ms ticks.
double SchedCpuMs(const std::string& path) {
  std::ifstream in(path);
  double ns = 0;
  in >> ns;
  return ns / 1e6;
}

struct ThreadUse {
  std::string Name;
  double CpuMs = 0;
  long Wakeups = 0;  // voluntary context switches: it slept and was woken
};
using Threads = std::map<std::string, ThreadUse>;  // by "pid/tid"

// The live threads of `pid`; a thread that ended is not among them.
void ReadThreads(pid_t pid, Threads& threads) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string task = tasks + "/" + entry->d_name;
    ThreadUse use;
    std::ifstream comm(task + "/comm");
    if (!std::getline(comm, use.Name)) continue;  // gone meanwhile
    std::ifstream status(task + "/status");
    std::string line;
    bool seen = false;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
        use.Wakeups = std::atol(line.c_str() + 24);
        seen = true;
      }
    }
    if (!seen) continue;
    use.CpuMs = SchedCpuMs(task + "/schedstat");
    threads[std::to_string(pid) + "/" + entry->d_name] = use;
  }
  closedir(dir);
}

ThreadUse Sum(const Threads& threads) {
  ThreadUse sum;
  for (const auto& [id, use] : threads) {
    sum.CpuMs += use.CpuMs;
    sum.Wakeups += use.Wakeups;
  }
  return sum;
}

// One title through the engine, as the window plays it, to its stop event.
int Play(const std::string& path) {
  auto sync = std::make_shared<platform::TestSynchronizer>();
  platform::SetSynchronizer(sync);
  UseServerOutput();
  bool ended = false;
  {
    platform::TComponent owner(nullptr);
    if (!DirectSoundInitialize(&owner)) return 1;
    DSoundObject->SetCooperativeLevel(&owner, DSSCL_PRIORITY);
    SetPrimaryBufferFormat(2, 16, kRate);
    auto* buffer = new TDSoundStreamBuffer(&owner);
    buffer->LoadFromFile(path, 0x18180);
    DSBCAPS caps{};
    caps.dwSize = 20;
    buffer->BufferObject->GetCaps(&caps);
    buffer->AddNotification(caps.dwBufferBytes / 2 - 1);
    buffer->AddNotification(caps.dwBufferBytes - 1);
    buffer->AddNotification(DSBPN_OFFSETSTOP);
    buffer->SetOnNotify([&](platform::TObject*) {
      if (buffer->EventNo == 2) {
        ended = true;
      } else {
        buffer->LoadNextChunk();
      }
    });
    buffer->Rewind();
    buffer->Play(DSBPLAY_LOOPING);
    const auto start = Clock::now();
    // Woken by the engine's steps only, as the window's event loop is: a
    // shorter bound would add wake-ups of this loop's own to the player's.
    while (!ended && MsSince(start) < 600000) {
      sync->WaitForStep(std::chrono::seconds(1));
      sync->Pump();
    }
    DirectSoundFinalize();
    sync->Pump();
  }
  sync->Close();
  platform::WaitForThreadsToEnd(std::chrono::seconds(5));
  return ended ? 0 : 1;
}

double RusageMs(const rusage& usage) {
  auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The client's totals come from wait4: the kernel sums every thread of it,
// the ones that ended before it included. Its threads, one by one, are
// sampled while it runs, each as last seen, for where the wake-ups come from.
int Usage(const std::string& pidList, double seconds, char** command) {
  std::vector<pid_t> servers;
  std::istringstream ids(pidList);
  for (std::string id; std::getline(ids, id, ',');) servers.push_back(std::stoi(id));
  Threads serverBefore;
  for (pid_t pid : servers) ReadThreads(pid, serverBefore);

  pid_t child = 0;
  if (posix_spawnp(&child, command[0], nullptr, nullptr, command, environ) != 0) {
    std::fprintf(stderr, "usage: cannot start %s\n", command[0]);
    return 1;
  }
  Threads client;
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, WNOHANG, &usage) == 0) {
    ReadThreads(child, client);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  // A server thread that ended meanwhile would be missing: servers keep theirs.
  Threads server;
  for (pid_t pid : servers) ReadThreads(pid, server);
  for (auto& [id, use] : server) {
    const auto before = serverBefore.find(id);
    if (before == serverBefore.end()) continue;
    use.Wakeups -= before->second.Wakeups;
    use.CpuMs -= before->second.CpuMs;
  }

  const double clientMs = RusageMs(usage);
  std::printf("client_cpu_ms_per_s=%.3f\n", clientMs / seconds);
  const ThreadUse serverUse = Sum(server);
  std::printf("server_cpu_ms_per_s=%.3f\n", serverUse.CpuMs / seconds);
  std::printf("total_cpu_ms_per_s=%.3f\n", (clientMs + serverUse.CpuMs) / seconds);
  std::printf("client_wakeups_per_s=%.1f\n", static_cast<double>(usage.ru_nvcsw) / seconds);
  std::printf("server_wakeups_per_s=%.1f\n", static_cast<double>(serverUse.Wakeups) / seconds);
  const auto show = [&](const char* side, const Threads& threads) {
    for (const auto& [id, use] : threads) {
      if (use.Wakeups == 0 && use.CpuMs == 0) continue;
      std::printf("thread %s %s %s wakeups_per_s=%.1f cpu_ms_per_s=%.3f\n", side, id.c_str(),
                  use.Name.c_str(), static_cast<double>(use.Wakeups) / seconds,
                  use.CpuMs / seconds);
    }
  };
  show("client", client);
  show("server", server);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "wav" && argc == 4) return WriteWav(argv[2], std::atoi(argv[3]));
  if (mode == "latency" && (argc == 3 || argc == 4)) {
    return Latency(argv[2], argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 0);
  }
  if (mode == "play" && argc == 3) return Play(argv[2]);
  if (mode == "usage" && argc > 4) return Usage(argv[2], std::atof(argv[3]), argv + 4);
  std::fprintf(stderr,
               "usage: pulse_bench wav FILE SECONDS | latency RECORDING [LONGER] | play FILE |"
               " usage PIDS SECONDS COMMAND...\n");
  return 2;
}

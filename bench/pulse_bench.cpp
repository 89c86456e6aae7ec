// Figures of the sound-server output, through the server PULSE_SERVER names
// (bench/run.d/pulse.sh starts a private one):
//   pulse_bench wav FILE SECONDS       writes a quiet, never silent CD-audio title
//   pulse_bench latency RECORDING      the sink's monitor is being recorded raw
//                                      into RECORDING; prints start_ms (Play to
//                                      the first sample there), stop_ms (Stop to
//                                      silence) and title_change_extra_ms (the
//                                      silence between a title that ends and the
//                                      next one, started on its stop event)
//   pulse_bench cpu PID FILE           plays FILE through the engine; prints the
//                                      CPU of this process and of the server PID
//                                      per second of sound
//   pulse_bench aplay PID FILE         the same for `aplay -D pulse FILE`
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
#include "testsupport/WavHeader.h"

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
  const std::string header = testsupport::PcmWavHeader(2, kRate, 16, dataBytes);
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

int Latency(const std::string& recording) {
  dsound::UsePulseOutput();
  IDirectSound* raw = nullptr;
  if (FAILED(DirectSoundCreate(nullptr, &raw, nullptr))) return 1;
  Ref<IDirectSound> ds(raw);
  auto first = Title(ds.get(), kRate);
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

double ProcessCpuMs(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/stat");
  std::string line;
  std::getline(in, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stod(field);  // utime, stime
  }
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double RusageMs(int who) {
  rusage usage{};
  getrusage(who, &usage);
  auto ms = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// One title through the engine, as the window plays it, to its stop event.
bool PlayTitle(const std::string& path, platform::TestSynchronizer& sync) {
  platform::TComponent owner(nullptr);
  if (!DirectSoundInitialize(&owner)) return false;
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
  bool ended = false;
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
  while (!ended && MsSince(start) < 600000) {
    sync.WaitForStep(std::chrono::milliseconds(100));
    sync.Pump();
  }
  DirectSoundFinalize();
  sync.Pump();
  return ended;
}

double Seconds(const std::string& wav) {
  std::ifstream in(wav, std::ios::binary | std::ios::ate);
  return static_cast<double>(static_cast<std::size_t>(in.tellg()) - 44) / (kRate * 4.0);
}

int Cpu(const std::string& serverPid, const std::string& wav) {
  auto sync = std::make_shared<platform::TestSynchronizer>();
  platform::SetSynchronizer(sync);
  dsound::UsePulseOutput();
  const double server = ProcessCpuMs(serverPid);
  const double client = RusageMs(RUSAGE_SELF);
  const bool ok = PlayTitle(wav, *sync);
  const double clientMs = RusageMs(RUSAGE_SELF) - client;
  const double serverMs = ProcessCpuMs(serverPid) - server;
  const double seconds = Seconds(wav);
  std::printf("play_cpu_client_ms_per_s=%.2f\n", clientMs / seconds);
  std::printf("play_cpu_server_ms_per_s=%.2f\n", serverMs / seconds);
  std::printf("play_cpu_client_server_ms_per_s=%.2f\n", (clientMs + serverMs) / seconds);
  sync->Close();
  platform::WaitForThreadsToEnd(std::chrono::seconds(5));
  return ok ? 0 : 1;
}

int Aplay(const std::string& serverPid, const std::string& wav) {
  const double server = ProcessCpuMs(serverPid);
  std::vector<std::string> args{"aplay", "-q", "-D", "pulse", wav};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "aplay", nullptr, nullptr, argv.data(), environ) != 0) return 1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double clientMs = RusageMs(RUSAGE_CHILDREN);
  const double serverMs = ProcessCpuMs(serverPid) - server;
  const double seconds = Seconds(wav);
  std::printf("aplay_client_ms_per_s=%.2f\n", clientMs / seconds);
  std::printf("aplay_server_ms_per_s=%.2f\n", serverMs / seconds);
  std::printf("aplay_client_server_ms_per_s=%.2f\n", (clientMs + serverMs) / seconds);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "wav" && argc == 4) return WriteWav(argv[2], std::atoi(argv[3]));
  if (mode == "latency" && argc == 3) return Latency(argv[2]);
  if (mode == "cpu" && argc == 4) return Cpu(argv[2], argv[3]);
  if (mode == "aplay" && argc == 4) return Aplay(argv[2], argv[3]);
  std::fprintf(stderr,
               "usage: pulse_bench wav FILE SECONDS | latency RECORDING | cpu PID FILE |"
               " aplay PID FILE\n");
  return 2;
}

// CPU time the mixer spends per second of audio, through the manual output
// (mixing, volume, conversion and the capture copy; no sound server). Prints
// name=value lines; each figure is the median of several runs.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "dsound/DSound.h"
#include "dsound/Output.h"

namespace {

constexpr int kRuns = 7;
constexpr int kSecondsPerRun = 10;
constexpr std::size_t kStepFrames = 4096;  // what the SDL output asks for at once

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A two-second looping buffer of noise in the given format at the given volume.
IDirectSoundBuffer* MakeBuffer(IDirectSound* ds, WORD channels, WORD bits, DWORD rate,
                               LONG volume) {
  WORD align = static_cast<WORD>(channels * bits / 8);
  WAVEFORMATEX format{WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
  DSBUFFERDESC desc{20, 0x18180, 2 * rate * align, 0, &format};
  IDirectSoundBuffer* buffer = nullptr;
  if (FAILED(ds->CreateSoundBuffer(&desc, &buffer, nullptr))) return nullptr;
  void *a1, *a2;
  DWORD n1, n2;
  buffer->Lock(0, 0, &a1, &n1, &a2, &n2, DSBLOCK_ENTIREBUFFER);
  std::uint32_t x = 1;
  for (DWORD i = 0; i < n1; ++i) {
    x = x * 1664525u + 1013904223u;
    static_cast<std::uint8_t*>(a1)[i] = static_cast<std::uint8_t>(x >> 24);
  }
  buffer->Unlock(a1, n1, a2, n2);
  buffer->SetVolume(volume);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  return buffer;
}

double MedianCpuMsPerSecond(WORD channels, WORD bits, DWORD rate, LONG volume) {
  auto output = dsound::UseManualOutput();
  IDirectSound* ds = nullptr;
  if (FAILED(DirectSoundCreate(nullptr, &ds, nullptr))) return -1;
  IDirectSoundBuffer* buffer = MakeBuffer(ds, channels, bits, rate, volume);
  if (!buffer) return -1;
  output->Advance(44100);  // warm up
  output->TakeCaptured();
  std::vector<double> runs;
  for (int run = 0; run < kRuns; ++run) {
    double start = ThreadCpuMs();
    for (std::size_t frames = 0; frames < kSecondsPerRun * 44100u; frames += kStepFrames) {
      output->Advance(kStepFrames);
      output->TakeCaptured();
    }
    runs.push_back((ThreadCpuMs() - start) / kSecondsPerRun);
  }
  buffer->Release();
  ds->Release();
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

}  // namespace

int main() {
  std::printf("mix_cpu_ms_per_s_s16_stereo_0db=%.4f\n", MedianCpuMsPerSecond(2, 16, 44100, 0));
  std::printf("mix_cpu_ms_per_s_u8_mono_22050_m2000=%.4f\n",
              MedianCpuMsPerSecond(1, 8, 22050, -2000));
  return 0;
}

// The real output path through SDL2's disk driver: what a buffer plays lands
// in the driver's file sample for sample.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "DeviceFixture.h"

namespace {

// Polls until the condition holds or a generous bound has passed.
bool WaitFor(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<std::int16_t> ReadSamples(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::int16_t> samples(std::filesystem::file_size(file) / 2);
  in.read(reinterpret_cast<char*>(samples.data()),
          static_cast<std::streamsize>(samples.size() * 2));
  return samples;
}

class SdlDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = std::filesystem::temp_directory_path() /
           ("sonelka-disk-" + std::to_string(::getpid()) + ".raw");
    // SDL reads these when it opens the output, so close any output kept open.
    dsound::CloseDeviceOutput();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "0", 1);
    dsound::UseSdlOutput();
  }
  void TearDown() override {
    dsound::CloseDeviceOutput();
    std::filesystem::remove(file);
  }
  std::filesystem::path file;
};

TEST_F(SdlDiskTest, OneSecondAtFullVolumeLandsBitExactInTheOutputFile) {
  IDirectSound* raw = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &raw, nullptr), DS_OK);
  Ref<IDirectSound> ds(raw);
  std::vector<std::int16_t> second(2 * 44100);
  for (std::size_t i = 0; i < second.size(); ++i) {
    second[i] = static_cast<std::int16_t>((i * 7919 + 1) % 65536 - 32768);
  }
  second[0] = 1234;  // the first non-silent sample marks the start
  WAVEFORMATEX format = Pcm(2, 16, 44100);
  DSBUFFERDESC desc{20, kPlayerFlags, static_cast<DWORD>(second.size() * 2), 0, &format};
  IDirectSoundBuffer* rawBuffer = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &rawBuffer, nullptr), DS_OK);
  Ref<IDirectSoundBuffer> buffer(rawBuffer);
  Fill(buffer.get(), second);
  ASSERT_EQ(buffer->SetVolume(0), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  ASSERT_TRUE(WaitFor([&] {
    DWORD status = 0;
    return SUCCEEDED(buffer->GetStatus(&status)) && status == 0;
  }));
  // The block that ended the play reaches the file after the callback that
  // mixed it returns: wait until two more device blocks have been written.
  auto written = [&] {
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
  };
  auto stoppedAt = written();
  ASSERT_TRUE(WaitFor([&] { return written() >= stoppedAt + 2 * 4096 * 4; }));
  dsound::CloseDeviceOutput();

  auto samples = ReadSamples(file);
  auto start = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
  ASSERT_GE(samples.end() - start, static_cast<std::ptrdiff_t>(second.size()));
  EXPECT_TRUE(std::equal(second.begin(), second.end(), start));
  EXPECT_TRUE(
      std::all_of(start + second.size(), samples.end(), [](std::int16_t s) { return s == 0; }));
}

// The caller's operations racing the output's thread: refills, restarts with
// new positions, volume changes, and the device released while it plays.
TEST_F(SdlDiskTest, CallerAndOutputThreadShareBuffersSafely) {
  IDirectSound* raw = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &raw, nullptr), DS_OK);
  Ref<IDirectSound> ds(raw);
  constexpr DWORD kBufferSize = 8192, kBufferHalf = kBufferSize / 2;
  WAVEFORMATEX format = Pcm(2, 16, 44100);
  DSBUFFERDESC desc{20, kPlayerFlags, kBufferSize, 0, &format};
  IDirectSoundBuffer* rawBuffer = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &rawBuffer, nullptr), DS_OK);
  Ref<IDirectSoundBuffer> buffer(rawBuffer);
  void* rawNotify = nullptr;
  ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, &rawNotify), DS_OK);
  Ref<IDirectSoundNotify> notify(static_cast<IDirectSoundNotify*>(rawNotify));
  platform::MessageQueue queue;

  for (int round = 0; round < 50; ++round) {
    HANDLE half = CreateEvent(), end = CreateEvent(), stop = CreateEvent();
    DSBPOSITIONNOTIFY positions[] = {
        {kBufferHalf - 1, half}, {kBufferSize - 1, end}, {DSBPN_OFFSETSTOP, stop}};
    ASSERT_EQ(notify->SetNotificationPositions(3, positions), DS_OK);
    ASSERT_EQ(buffer->SetVolume(-100 * (round % 20)), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    HANDLE waits[] = {half, end};
    for (int refill = 0; refill < 4; ++refill) {
      DWORD which = MsgWaitForMultipleObjects(2, waits, queue, 10000);
      ASSERT_LT(which, 2u) << "round " << round;
      void *a1, *a2;
      DWORD n1, n2;
      ASSERT_EQ(buffer->Lock(which == 0 ? 0 : kBufferHalf, kBufferHalf, &a1, &n1, &a2, &n2, 0),
                DS_OK);
      std::memset(a1, round, n1);
      ASSERT_EQ(buffer->Unlock(a1, n1, a2, n2), DS_OK);
    }
    ASSERT_EQ(buffer->Stop(), DS_OK);
    EXPECT_TRUE(stop->TryConsume());
  }
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  ds.reset();
  DWORD status = 0xFF;
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, 0u);
}

}  // namespace

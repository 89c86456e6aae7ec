// Reference counting, and what happens to buffers when they or their device go.
#include "DeviceFixture.h"

namespace {

using LifetimeTest = DeviceTest;

TEST_F(LifetimeTest, NotifyInterfaceSharesTheBuffersCount) {
  auto buffer = Make(Pcm(2, 16, 44100), 4000);
  void* raw = nullptr;
  ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, &raw), DS_OK);
  auto* notify = static_cast<IDirectSoundNotify*>(raw);
  // Make and QueryInterface hold one reference each, so this third one makes 3.
  EXPECT_EQ(buffer->AddRef(), 3u);
  EXPECT_EQ(buffer->Release(), 2u);
  // The smart pointer gives up ownership first; otherwise its deleter would release the same
  // reference again at the end of the test.
  EXPECT_EQ(buffer.release()->Release(), 1u);
  // The buffer lives on through its notify interface.
  HANDLE event = CreateEvent();
  DSBPOSITIONNOTIFY position{0, event};
  EXPECT_EQ(notify->SetNotificationPositions(1, &position), DS_OK);
  EXPECT_EQ(notify->Release(), 0u);
}

// SetPositions drops its own notify reference before returning, so the reset below takes the last
// one. The event can still be read then because the test keeps its handle.
TEST_F(LifetimeTest, ReleasingAPlayingBufferStopsIt) {
  auto buffer = Make(Pcm(2, 16, 44100), 4000);
  Fill(buffer.get(), std::vector<std::int16_t>(2000, 500));
  auto events = SetPositions(buffer.get(), {DSBPN_OFFSETSTOP});
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  output->Advance(10);
  buffer.reset();
  EXPECT_EQ(SignalCount(events[0]), 1u);
  output->Advance(10);
  auto captured = output->TakeCaptured();
  // Ten stereo frames are samples 0 to 19, so 19 is the last one played before the release and 20
  // the first one after it.
  EXPECT_EQ(captured[19], 500);
  EXPECT_EQ(captured[20], 0);
}

TEST_F(LifetimeTest, ABufferOutlivingItsDeviceFallsSilentButStaysUsable) {
  auto buffer = Make(Pcm(2, 16, 44100), 4000);
  Fill(buffer.get(), std::vector<std::int16_t>(2000, 500));
  auto events = SetPositions(buffer.get(), {DSBPN_OFFSETSTOP});
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Releasing the device acts like a stop on the playing buffer: the stop event fires once and the
  // status falls to 0. From then on Play is refused, while Lock and Unlock still work.
  ds.reset();
  EXPECT_EQ(SignalCount(events[0]), 1u);
  EXPECT_EQ(Status(buffer.get()), 0u);
  EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DSERR_INVALIDCALL);
  void *a1, *a2;
  DWORD n1, n2;
  ASSERT_EQ(buffer->Lock(0, 0, &a1, &n1, &a2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
  EXPECT_EQ(buffer->Unlock(a1, n1, a2, n2), DS_OK);
  output->Advance(100);
  // 100 frames of two channels give 200 samples, all silent although the buffer was looping.
  EXPECT_EQ(output->TakeCaptured(), std::vector<std::int16_t>(200, 0));
}

TEST_F(LifetimeTest, ANewDeviceOnTheSameOutputHearsNothingOfTheOldOne) {
  auto oldBuffer = Make(Pcm(2, 16, 44100), 4000);
  Fill(oldBuffer.get(), std::vector<std::int16_t>(2000, 500));
  ASSERT_EQ(oldBuffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

  // Built by hand because Make creates buffers on the fixture's own device, and this buffer must
  // belong to the second one.
  IDirectSound* raw = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &raw, nullptr), DS_OK);
  Ref<IDirectSound> next(raw);
  WAVEFORMATEX format = Pcm(2, 16, 44100);
  DSBUFFERDESC desc{20, kPlayerFlags, 4000, 0, &format};
  IDirectSoundBuffer* rawBuffer = nullptr;
  ASSERT_EQ(next->CreateSoundBuffer(&desc, &rawBuffer, nullptr), DS_OK);
  Ref<IDirectSoundBuffer> newBuffer(rawBuffer);
  Fill(newBuffer.get(), std::vector<std::int16_t>(2000, 7));
  ASSERT_EQ(newBuffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

  output->Advance(10);
  EXPECT_EQ(output->TakeCaptured(), std::vector<std::int16_t>(20, 507));  // both play
  ds.reset();  // the old device goes first, its buffer a little later
  output->Advance(10);
  // Had the old buffer still been mixed, these samples would stay at 507, as it is referenced
  // until the end of the test.
  EXPECT_EQ(output->TakeCaptured(), std::vector<std::int16_t>(20, 7));
  oldBuffer.reset();
}

}  // namespace

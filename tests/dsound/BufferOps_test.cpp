// Buffer operations and the codes of requests the device refuses.
#include "DeviceFixture.h"

namespace {

using BufferTest = DeviceTest;

TEST_F(BufferTest, CapsReportTheRequestedSizeAndFlags) {
  // Two seconds of sound: 44,100 frames of 4 bytes are 176,400 bytes a second.
  auto buffer = Make(Pcm(2, 16, 44100), 352800);
  // The flags start with all bits set, so GetCaps has to overwrite them to pass. The leading 20 is
  // the size of the struct, and the call below with 0 there is refused.
  DSBCAPS caps{20, 0, 0xFFFFFFFF, 0, 0};
  ASSERT_EQ(buffer->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwBufferBytes, 352800u);
  EXPECT_EQ(caps.dwFlags, kPlayerFlags);
  DSBCAPS wrongSize{0, 0, 0, 0, 0};
  EXPECT_EQ(buffer->GetCaps(&wrongSize), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->GetCaps(nullptr), DSERR_INVALIDPARAM);
}

TEST_F(BufferTest, LockRegions) {
  auto buffer = Make(Pcm(2, 16, 44100), 4000);
  // Rows give the request and the sizes of the two regions it should yield. From 3000, 2000 bytes
  // run 1000 past the end of 4000, so the second region holds 1000 from the start. With
  // DSBLOCK_ENTIREBUFFER the byte count is ignored. Row 3999 shows that a lock need not start on a
  // frame.
  struct Case {
    DWORD offset, bytes, flags;
    HRESULT result;
    DWORD bytes1, bytes2;
  } cases[] = {
      {0, 0, DSBLOCK_ENTIREBUFFER, DS_OK, 4000, 0},
      {0, 2000, 0, DS_OK, 2000, 0},
      {2000, 2000, 0, DS_OK, 2000, 0},
      {3000, 2000, 0, DS_OK, 1000, 1000},  // wraps
      {3999, 4000, 0, DS_OK, 1, 3999},
      {4000, 1, 0, DSERR_INVALIDCALL, 0, 0},  // outside the buffer
      {0, 4001, 0, DSERR_INVALIDCALL, 0, 0},
      {0, 0, 0, DSERR_INVALIDPARAM, 0, 0},
  };
  for (const auto& c : cases) {
    void *a1 = nullptr, *a2 = nullptr;
    // Starts at 7, a size no row expects, so the zeros of a refused lock prove that it cleared
    // both sizes.
    DWORD n1 = 7, n2 = 7;
    ASSERT_EQ(buffer->Lock(c.offset, c.bytes, &a1, &n1, &a2, &n2, c.flags), c.result)
        << c.offset << "+" << c.bytes;
    EXPECT_EQ(n1, c.bytes1);
    EXPECT_EQ(n2, c.bytes2);
    EXPECT_EQ(a2 != nullptr, c.bytes2 > 0);
    if (SUCCEEDED(c.result)) {
      // Each lock is released so that the next row starts with nothing locked.
      ASSERT_EQ(buffer->Unlock(a1, n1, a2, n2), DS_OK);
    }
  }
}

TEST_F(BufferTest, WrappedLockWritesBothEndsOfTheBuffer) {
  // 8 frames of 16-bit mono, silent; write frames 6, 7, 0, 1 through one lock.
  auto buffer = Make(Pcm(1, 16, 44100), 16);
  void *a1, *a2;
  DWORD n1, n2;
  // Byte 12 is frame 6 at 2 bytes a frame; 4 bytes reach the end at 16 and the other 4 go to the
  // start.
  ASSERT_EQ(buffer->Lock(12, 8, &a1, &n1, &a2, &n2, 0), DS_OK);
  ASSERT_EQ(n1, 4u);
  ASSERT_EQ(n2, 4u);
  const std::int16_t tail[] = {600, 700}, head[] = {100, 200};
  std::memcpy(a1, tail, 4);
  std::memcpy(a2, head, 4);
  // The refused call must leave the lock in place, as the correct Unlock after it still has to
  // succeed.
  EXPECT_EQ(buffer->Unlock(a2, n2, a1, n1), DSERR_INVALIDPARAM);  // regions swapped
  ASSERT_EQ(buffer->Unlock(a1, n1, a2, n2), DS_OK);
  EXPECT_EQ(buffer->Unlock(a1, n1, a2, n2), DSERR_INVALIDCALL);  // nothing locked now

  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  // Eight frames are the whole buffer, played once from frame 0.
  output->Advance(8);
  // The output is stereo, so each mono sample appears twice. The head written through the second
  // region plays first and the tail last, with the silent frames 2 to 5 between them.
  std::vector<std::int16_t> expected{100, 100, 200, 200, 0,   0,   0,   0,
                                     0,   0,   0,   0,   600, 600, 700, 700};
  EXPECT_EQ(output->TakeCaptured(), expected);

  // A wrapping range needs somewhere to put its second region.
  EXPECT_EQ(buffer->Lock(12, 8, &a1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(BufferTest, LockFromTheWriteCursorAndPositioning) {
  auto buffer = Make(Pcm(2, 16, 44100), 4000);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // 250 frames of 4 bytes put the cursor at byte 1000, where the lock starts; the offset 0 passed
  // to it is ignored.
  output->Advance(250);
  void *a1, *a2;
  DWORD n1, n2;
  ASSERT_EQ(buffer->Lock(0, 2000, &a1, &n1, &a2, &n2, DSBLOCK_FROMWRITECURSOR), DS_OK);
  EXPECT_EQ(n1, 2000u);  // from 1000 to 3000
  ASSERT_EQ(buffer->Unlock(a1, n1, a2, n2), DS_OK);

  // The buffer is still playing; the new position must show at once, with no output advanced in
  // between.
  ASSERT_EQ(buffer->SetCurrentPosition(0), DS_OK);
  EXPECT_EQ(Cursor(buffer.get()), 0u);
  // 3001 lies inside frame 750, which starts at byte 3000.
  ASSERT_EQ(buffer->SetCurrentPosition(3001), DS_OK);  // rounds down to a frame
  EXPECT_EQ(Cursor(buffer.get()), 3000u);
  // 4000 is the size of the buffer and so the first position outside it.
  EXPECT_EQ(buffer->SetCurrentPosition(4000), DSERR_INVALIDPARAM);
}

TEST_F(BufferTest, InvalidCreationRequestsAreRefusedAndLeaveTheReferenceNull) {
  WAVEFORMATEX good = Pcm(2, 16, 44100);
  // Takes the format by value and returns the changed copy, so good stays valid for the other
  // cases.
  auto with = [](WAVEFORMATEX f, auto change) {
    change(f);
    return f;
  };
  // Each format is wrong in one respect. Where bits or channels change, nBlockAlign follows (2 x 3
  // or 3 x 2 bytes), so that the refusal cannot come from a mismatch; the fourth has just that
  // mismatch, 2 instead of 4.
  WAVEFORMATEX formats[] = {
      with(good, [](auto& f) { f.wBitsPerSample = 24, f.nBlockAlign = 6; }),
      with(good, [](auto& f) { f.nChannels = 3, f.nBlockAlign = 6; }),
      with(good, [](auto& f) { f.wFormatTag = 3; }),
      with(good, [](auto& f) { f.nBlockAlign = 2; }),
      with(good, [](auto& f) { f.nSamplesPerSec = 50; }),
      with(good, [](auto& f) { f.nSamplesPerSec = 400000; }),
  };
  struct Case {
    // Holds a pointer to its format, so good and formats have to outlive the cases.
    DSBUFFERDESC desc;
    HRESULT expected;
  };
  // In order: a wrong struct size, no bytes, fewer bytes than one frame of 4, no format, and a
  // primary buffer given a size or a format, neither of which it may have.
  std::vector<Case> cases = {
      {{36, 0, 4000, 0, &good}, DSERR_INVALIDPARAM},
      {{20, 0, 0, 0, &good}, DSERR_INVALIDPARAM},
      {{20, 0, 3, 0, &good}, DSERR_INVALIDPARAM},
      {{20, 0, 4000, 0, nullptr}, DSERR_INVALIDPARAM},
      {{20, DSBCAPS_PRIMARYBUFFER, 4000, 0, nullptr}, DSERR_INVALIDPARAM},
      {{20, DSBCAPS_PRIMARYBUFFER, 0, 0, &good}, DSERR_INVALIDPARAM},
  };
  // The loop variable has to be a reference: its address is stored, and that of a copy would
  // dangle after each round.
  for (auto& f : formats) cases.push_back({{20, 0, 4000, 0, &f}, DSERR_BADFORMAT});
  for (const auto& c : cases) {
    // Starts as a non-null pointer that is never followed, so the check for null proves that the
    // refused call cleared it.
    IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(&good);
    EXPECT_EQ(ds->CreateSoundBuffer(&c.desc, &buffer, nullptr), c.expected)
        << "size " << c.desc.dwSize << " bytes " << c.desc.dwBufferBytes << " flags "
        << c.desc.dwFlags;
    EXPECT_EQ(buffer, nullptr);
  }
  IDirectSoundBuffer* buffer = nullptr;
  // A valid description, so each refusal below comes from the one argument that is wrong.
  DSBUFFERDESC desc{20, 0, 4000, 0, &good};
  EXPECT_EQ(ds->CreateSoundBuffer(nullptr, &buffer, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(ds->CreateSoundBuffer(&desc, nullptr, nullptr), DSERR_INVALIDPARAM);
  EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, ds.get()), DSERR_NOAGGREGATION);
  EXPECT_EQ(buffer, nullptr);
}

TEST_F(BufferTest, ControlsTheBufferWasNotCreatedWithAreUnavailable) {
  auto plain = Make(Pcm(2, 16, 44100), 4000, 0);
  // Points at itself just to be non-null before the refused query has to clear it.
  void* raw = &raw;
  EXPECT_EQ(plain->QueryInterface(IID_IDirectSoundNotify, &raw), DSERR_NOINTERFACE);
  EXPECT_EQ(raw, nullptr);
  EXPECT_EQ(plain->SetVolume(-2000), DSERR_CONTROLUNAVAIL);

  auto player = Make(Pcm(2, 16, 44100), 4000);
  // Volume runs from -10000 to 0 inclusive: one step beyond either end is refused, and the lowest
  // value itself is accepted and read back.
  EXPECT_EQ(player->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(player->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(player->SetVolume(-10000), DS_OK);
  LONG volume = 0;
  ASSERT_EQ(player->GetVolume(&volume), DS_OK);
  EXPECT_EQ(volume, -10000);
  // The first argument of Play is reserved and must be 0.
  EXPECT_EQ(player->Play(1, 0, 0), DSERR_INVALIDPARAM);
  WAVEFORMATEX format = Pcm(2, 16, 44100);
  EXPECT_EQ(player->SetFormat(&format), DSERR_INVALIDCALL);  // only the primary's
  EXPECT_EQ(player->Restore(), DS_OK);
}

TEST_F(BufferTest, PrimaryFormatNeedsThePriorityLevel) {
  IDirectSoundBuffer* raw = nullptr;
  DSBUFFERDESC desc{20, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
  ASSERT_EQ(ds->CreateSoundBuffer(&desc, &raw, nullptr), DS_OK);
  Ref<IDirectSoundBuffer> primary(raw);
  WAVEFORMATEX format = Pcm(2, 16, 44100);
  // The same format is accepted further down once the priority level is set, so the level alone
  // decides here.
  EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
  int window = 0;
  EXPECT_EQ(ds->SetCooperativeLevel(&window, 7), DSERR_INVALIDPARAM);
  ASSERT_EQ(ds->SetCooperativeLevel(&window, DSSCL_PRIORITY), DS_OK);
  EXPECT_EQ(primary->SetFormat(&format), DS_OK);
  WAVEFORMATEX bad = Pcm(2, 24, 44100);
  // The priority level does not lift the check of the format itself: 24 bits are still refused.
  EXPECT_EQ(primary->SetFormat(&bad), DSERR_BADFORMAT);
}

TEST_F(BufferTest, InjectedFaultsSkipThenFailForTheirCount) {
  auto buffer = Make(Pcm(2, 16, 44100), 4000);
  // The last two arguments are how many calls fail and how many pass first: one passes, two fail,
  // and the fourth works again.
  testsupport::InjectFault(testsupport::Op::Play, DSERR_BUFFERLOST, 2, 1);
  EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(buffer->Play(0, 0, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);

  testsupport::InjectFault(testsupport::Op::CreatePrimaryBuffer, DSERR_OUTOFMEMORY);
  DSBUFFERDESC primary{20, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
  IDirectSoundBuffer* raw = nullptr;
  EXPECT_EQ(ds->CreateSoundBuffer(&primary, &raw, nullptr), DSERR_OUTOFMEMORY);
  EXPECT_EQ(raw, nullptr);
  // The fault is tied to primary buffers, so a secondary one can still be made while it is set.
  EXPECT_NE(Make(Pcm(2, 16, 44100), 4000), nullptr);  // secondaries unaffected

  void *a1, *a2;
  DWORD n1, n2;
  testsupport::InjectFault(testsupport::Op::Lock, DSERR_INVALIDCALL);
  // No count was given, so the fault must outlast the first call; it ends only when the faults are
  // cleared.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(buffer->Lock(0, 4, &a1, &n1, &a2, &n2, 0), DSERR_INVALIDCALL);
  }
  testsupport::ClearFaults();
  EXPECT_EQ(buffer->Lock(0, 4, &a1, &n1, &a2, &n2, 0), DS_OK);

  // With a count of 1 the first creation fails and the next one succeeds without clearing
  // anything.
  testsupport::InjectFault(testsupport::Op::DirectSoundCreate, DSERR_ALLOCATED, 1);
  IDirectSound* device = reinterpret_cast<IDirectSound*>(&a1);
  EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_ALLOCATED);
  EXPECT_EQ(device, nullptr);
  ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
  device->Release();
}

TEST(DeviceCreationTest, WithoutAnOutputCreationFailsAndLeavesTheReferenceNull) {
  // The choice of output is shared by the whole program, so the last line of the test has to bring
  // the manual one back for the tests that follow.
  dsound::UseNoOutput();
  IDirectSound* device = reinterpret_cast<IDirectSound*>(&device);
  EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
  EXPECT_EQ(device, nullptr);
  // A missing place for the result is reported ahead of the missing output, hence this code and
  // not DSERR_NODRIVER.
  EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
  dsound::UseManualOutput();
}

}  // namespace

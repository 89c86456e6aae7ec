// The device component, its registry of buffers, and the module functions.
#include <string>
#include <vector>

#include "SoundFixture.h"
#include "platform/Exception.h"

namespace {

using namespace soundtest;

// The fixture opens no device here; each test calls DirectSoundInitialize itself, because the
// state before and after it is what is being checked.
class Device : public EngineTest {};

// A buffer that notes its destruction.
class NotedBuffer : public TDSoundBuffer {
 public:
  // The vector is held by reference and written during destruction, so it has to outlive the
  // buffers.
  NotedBuffer(platform::TComponent* owner, int id, std::vector<int>& freed)
      : TDSoundBuffer(owner), id_(id), freed_(freed) {}
  ~NotedBuffer() override { freed_.push_back(id_); }

 private:
  int id_;
  std::vector<int>& freed_;
};

// The device is itself a component of the owner, so a count of 0 shows that it was freed and not
// only forgotten by the globals.
TEST_F(Device, InitializeOpensDirectSoundAndFinalizeClearsEverything) {
  ASSERT_TRUE(DirectSoundInitialize(owner.get()));
  ASSERT_NE(DSoundComponent, nullptr);
  EXPECT_NE(DSoundObject, nullptr);
  EXPECT_EQ(WaitListSize(), 1u);  // the wake event alone
  DirectSoundFinalize();
  EXPECT_EQ(DSoundComponent, nullptr);
  EXPECT_EQ(DSoundObject, nullptr);
  EXPECT_EQ(owner->ComponentCount(), 0u);
  DirectSoundFinalize();  // without a device: nothing
}

// UseNoOutput replaces the manual output chosen in SetUp. Initialize then reports false but keeps
// the component, so setting the primary format returns an error code; it raises only when there is
// no component at all.
TEST_F(Device, WithoutASoundDeviceTheComponentExistsAllTheSame) {
  dsound::UseNoOutput();
  EXPECT_FALSE(DirectSoundInitialize(owner.get()));
  EXPECT_NE(DSoundComponent, nullptr);
  EXPECT_EQ(DSoundObject, nullptr);
  EXPECT_EQ(SetPrimaryBufferFormat(2, 16, 44100), DSERR_UNINITIALIZED);
  DirectSoundFinalize();
  EXPECT_EQ(DSoundComponent, nullptr);
}

// The second component fails during construction, and undoing it must not clear the globals or the
// registry that belong to the first.
TEST_F(Device, ASecondDeviceIsRefusedAndTheFirstKeepsWorking) {
  ASSERT_TRUE(DirectSoundInitialize(owner.get()));
  TDSound* first = DSoundComponent;
  IDirectSound* firstObject = DSoundObject;
  auto* buffer = new TDSoundBuffer(owner.get());
  try {
    DirectSoundInitialize(owner.get());
    FAIL() << "a second device was accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Nur eine DSound-Komponente möglich!");
  }
  EXPECT_EQ(DSoundComponent, first);
  EXPECT_EQ(DSoundObject, firstObject);
  // The two are the first device and its buffer; the refused component has left the owner again.
  EXPECT_EQ(owner->ComponentCount(), 2u);
  EXPECT_EQ(first->Buffers, std::vector<TDSoundBuffer*>{buffer});

  // Still serving notifications: a buffer made after the refusal plays to one.
  auto* later = new TDSoundBuffer(owner.get());
  later->LoadFromStream(StreamOf(Wav(2, 16, 44100, Samples(4000))), kNotifyFlags);
  // Offset 399 is the last byte of frame 99, so it does not lie on a frame boundary. The 200
  // frames played below pass it once.
  ASSERT_EQ(later->AddNotification(399), 0);
  int delivered = 0;
  later->SetOnNotify([&](platform::TObject*) { ++delivered; });
  ASSERT_EQ(later->Play(0), DS_OK);
  Play(200);
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(first->Buffers.size(), 2u);
}

// The device learns of buffers through its owner's insert notices. It therefore misses one made
// before it existed and one that belongs to another owner. Stream buffers are registered like
// plain ones.
TEST_F(Device, RegistersExactlyTheBuffersMadeUnderItsOwnerAfterIt) {
  auto* before = new TDSoundBuffer(owner.get());
  ASSERT_TRUE(DirectSoundInitialize(owner.get()));
  platform::TComponent otherOwner(nullptr);
  new TDSoundBuffer(&otherOwner);
  auto* a = new TDSoundStreamBuffer(owner.get());
  auto* b = new TDSoundBuffer(owner.get());
  EXPECT_EQ(DSoundComponent->Buffers, (std::vector<TDSoundBuffer*>{a, b}));
  // Deleting a buffer directly has to take it off the registry as well, or Finalize would free it
  // a second time.
  delete a;
  EXPECT_EQ(DSoundComponent->Buffers, std::vector<TDSoundBuffer*>{b});
  DirectSoundFinalize();
  // The unregistered one is still its owner's.
  ASSERT_EQ(owner->ComponentCount(), 1u);
  EXPECT_EQ(owner->Components(0), before);
}

// Finalize is called inside the test because the buffers write to the local vector when they are
// freed; leaving it to TearDown would be too late.
TEST_F(Device, FinalizeFreesTheRegisteredBuffersLastFirst) {
  ASSERT_TRUE(DirectSoundInitialize(owner.get()));
  std::vector<int> freed;
  for (int id = 1; id <= 3; ++id) new NotedBuffer(owner.get(), id, freed);
  DirectSoundFinalize();
  EXPECT_EQ(freed, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(owner->ComponentCount(), 0u);
}

// Here the owner frees the device without Finalize being called. The globals must be cleared on
// that path too, so that the later Finalize finds nothing left to free.
TEST_F(Device, AnOwnerThatGoesFirstTakesTheDeviceAndClearsTheModuleState) {
  ASSERT_TRUE(DirectSoundInitialize(owner.get()));
  new TDSoundStreamBuffer(owner.get());
  owner.reset();
  EXPECT_EQ(DSoundComponent, nullptr);
  EXPECT_EQ(DSoundObject, nullptr);
  DirectSoundFinalize();
}

// The second round repeats the check after a Finalize, which shows that the module is back in the
// state it had before the first Initialize.
TEST_F(Device, PrimaryFormatNeedsADevice) {
  for (int round = 0; round < 2; ++round) {
    try {
      SetPrimaryBufferFormat(2, 16, 44100);
      FAIL() << "no exception without a device";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Use DirectSoundInitialize first");
    }
    ASSERT_TRUE(DirectSoundInitialize(owner.get()));
    // DirectSound lets the primary format be changed only at priority level or above, so this call
    // has to come before SetPrimaryBufferFormat.
    ASSERT_EQ(DSoundObject->SetCooperativeLevel(owner.get(), DSSCL_PRIORITY), DS_OK);
    EXPECT_EQ(SetPrimaryBufferFormat(2, 16, 44100), DS_OK);
    DirectSoundFinalize();
  }
}

// The two faults hit the two stages in turn, first creating the primary buffer and then setting
// its format. Both come back as result codes, unlike the call without a device.
TEST_F(Device, PrimaryFormatFailuresAreReturnedNotRaised) {
  ASSERT_TRUE(DirectSoundInitialize(owner.get()));
  testsupport::InjectFault(testsupport::Op::CreatePrimaryBuffer, DSERR_ALLOCATED, 1);
  EXPECT_EQ(SetPrimaryBufferFormat(2, 16, 44100), DSERR_ALLOCATED);
  testsupport::InjectFault(testsupport::Op::SetFormat, DSERR_BADFORMAT, 1);
  EXPECT_EQ(SetPrimaryBufferFormat(2, 16, 44100), DSERR_BADFORMAT);
}

// Records the primary format asked for and the references left.
struct RecordingPrimary : IDirectSoundBuffer {
  WAVEFORMATEX format{};
  // Starts at 1 for the reference that CreateSoundBuffer hands to its caller, so a single matching
  // Release brings it to 0. Release only counts and deletes nothing, because the object is a
  // member of the fake device.
  int refs = 1;
  HRESULT QueryInterface(const GUID&, void**) override { return DSERR_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetCaps(DSBCAPS*) override { return DSERR_UNSUPPORTED; }
  HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return DSERR_UNSUPPORTED; }
  HRESULT GetStatus(DWORD*) override { return DSERR_UNSUPPORTED; }
  HRESULT GetVolume(LONG*) override { return DSERR_UNSUPPORTED; }
  HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override {
    return DSERR_UNSUPPORTED;
  }
  HRESULT Play(DWORD, DWORD, DWORD) override { return DSERR_UNSUPPORTED; }
  HRESULT SetCurrentPosition(DWORD) override { return DSERR_UNSUPPORTED; }
  HRESULT SetFormat(const WAVEFORMATEX* f) override {
    // The structure is copied because the pointer belongs to the caller and need not be valid
    // after the call.
    format = *f;
    return DS_OK;
  }
  HRESULT SetVolume(LONG) override { return DSERR_UNSUPPORTED; }
  HRESULT Stop() override { return DSERR_UNSUPPORTED; }
  HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_UNSUPPORTED; }
  HRESULT Restore() override { return DSERR_UNSUPPORTED; }
};

// Stands in for the device and hands out its one primary buffer on each request. It lives on the
// stack of the test, so its own reference calls return a constant and free nothing.
struct PrimaryOnlyDevice : IDirectSound {
  RecordingPrimary primary;
  DSBUFFERDESC desc{};
  HRESULT QueryInterface(const GUID&, void**) override { return DSERR_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* d, IDirectSoundBuffer** buffer,
                            IUnknown*) override {
    // Keeps a copy of the description, since the test looks at it after the caller has returned.
    desc = *d;
    *buffer = &primary;
    return DS_OK;
  }
  HRESULT SetCooperativeLevel(HWND, DWORD) override { return DS_OK; }
};

TEST_F(Device, PrimaryFormatIsComputedFromChannelsBitsAndRate) {
  struct Case {
    WORD channels, bits;
    DWORD rate;
    WORD blockAlign;
    DWORD avgBytes;
  };
  // The block size is channels times bits divided by 8, and the bytes per second are the rate
  // times that: 2 * 16 / 8 = 4 and 44100 * 4 = 176400; 2 * 8 / 8 = 2 and 8000 * 2 = 16000.
  const Case cases[] = {{2, 16, 44100, 4, 176400}, {1, 8, 22050, 1, 22050}, {2, 8, 8000, 2, 16000}};
  ASSERT_TRUE(DirectSoundInitialize(owner.get()));
  IDirectSound* real = DSoundObject;
  for (const Case& c : cases) {
    PrimaryOnlyDevice fake;
    // The fake is put directly into the global that SetPrimaryBufferFormat uses. The real object
    // must be back before the round ends, because the fake dies there and TearDown finalizes
    // through the same global.
    DSoundObject = &fake;
    EXPECT_EQ(SetPrimaryBufferFormat(c.channels, c.bits, c.rate), DS_OK);
    DSoundObject = real;
    EXPECT_EQ(fake.desc.dwSize, 20u);
    EXPECT_EQ(fake.desc.dwFlags, DSBCAPS_PRIMARYBUFFER);
    // DirectSound wants a primary buffer described with size 0 and no format; the format is given
    // afterwards through SetFormat.
    EXPECT_EQ(fake.desc.dwBufferBytes, 0u);
    EXPECT_EQ(fake.desc.lpwfxFormat, nullptr);
    const WAVEFORMATEX& f = fake.primary.format;
    EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f.nChannels, c.channels);
    EXPECT_EQ(f.nSamplesPerSec, c.rate);
    EXPECT_EQ(f.wBitsPerSample, c.bits);
    EXPECT_EQ(f.nBlockAlign, c.blockAlign);
    EXPECT_EQ(f.nAvgBytesPerSec, c.avgBytes);
    EXPECT_EQ(f.cbSize, 0);
    EXPECT_EQ(fake.primary.refs, 0) << "the primary buffer was not released";
  }
}

}  // namespace

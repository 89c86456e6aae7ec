// The sound buffer: loading, notifications, play and stop, and its failures.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SoundFixture.h"
#include "platform/Exception.h"

namespace {

using namespace soundtest;

// 100 ms of 16-bit stereo sound.
const Bytes kData = Samples(17640);
// This must stay below kData: both are built at start-up in the order of their definition, and the
// WAV copies the samples.
const Bytes kTitle = Wav(2, 16, 44100, kData);

class SoundBuffer : public EngineTest {
 protected:
  // The base fixture comes first because it creates the owner and the manual output. The device
  // precedes the buffer, since it registers only buffers inserted under its owner after itself.
  // The owner frees the buffer, so the raw pointer needs no delete.
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(DirectSoundInitialize(owner.get()));
    buffer = new TDSoundBuffer(owner.get());
  }

  void Load(DWORD flags = kNotifyFlags, const Bytes& title = kTitle) {
    buffer->LoadFromStream(StreamOf(title), flags);
  }

  // Records each delivered EventNo.
  void Listen() {
    // EventNo is read inside the handler because it describes the delivery in progress; the next
    // one overwrites it.
    buffer->SetOnNotify([this](platform::TObject*) { delivered.push_back(buffer->EventNo); });
  }

  // An action that does not throw yields a text of its own, so the comparison fails with a
  // readable difference. Only the platform's Exception is caught here.
  std::string MessageOf(auto&& action) {
    try {
      action();
    } catch (const Exception& e) {
      return e.Message();
    }
    return "(no exception)";
  }

  TDSoundBuffer* buffer = nullptr;
  std::vector<std::int32_t> delivered;
};

// A frame has 4 bytes, so offset 400 is reached at frame 100, offset 8000 at frame 2000, and the
// end at frame 4410. That gives the list indices 1, 0, 2.
TEST_F(SoundBuffer, NotificationsFireInListOrderWithTheirIndex) {
  Load();
  // Listed out of offset order on purpose: EventNo is the list index.
  EXPECT_EQ(buffer->AddNotification(8000), 0);
  EXPECT_EQ(buffer->AddNotification(400), 1);
  EXPECT_EQ(buffer->AddNotification(DSBPN_OFFSETSTOP), 2);
  Listen();
  ASSERT_EQ(buffer->Play(0), DS_OK);
  // This is the fixture's Play, which moves the mixer clock, and not the buffer's. With a slice of
  // one frame, two positions cannot fall into the same step.
  Play(4410, 1);  // every frame its own step: order is exact
  EXPECT_EQ(delivered, (std::vector<std::int32_t>{1, 0, 2}));  // the one-shot play ended
}

// Nothing is loaded in this test, so BufferObject is still null and each message names the method
// that was called.
TEST_F(SoundBuffer, OperationsWithoutABufferObjectRaise) {
  struct Case {
    const char* message;
    std::function<void()> action;
  };
  const Case cases[] = {
      {"TDSoundBuffer.AddNotification: BufferObject = nil", [&] { buffer->AddNotification(0); }},
      {"TDSoundBuffer.DeleteNotification: BufferObject = nil",
       [&] { buffer->DeleteNotification(0); }},
      {"TDSoundBuffer.ClearNotification: BufferObject = nil", [&] { buffer->ClearNotification(); }},
      {"TDSoundBuffer.Play: BufferObject = nil", [&] { buffer->Play(0); }},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageOf(c.action), c.message);
  buffer->Stop();  // not playing: nothing, not even without a buffer object
  EXPECT_TRUE(messages.empty());
}

// Unlike the call without a buffer object, this failure is not raised: the result is -1, the text
// goes to a message box and the list stays empty.
TEST_F(SoundBuffer, ARefusedNotificationInterfaceIsShownAndAddsNothing) {
  Load(DSBCAPS_CTRLVOLUME);  // asked without position notification
  EXPECT_EQ(buffer->AddNotification(100), -1);
  EXPECT_TRUE(buffer->Notifications.empty());
  EXPECT_EQ(messages, std::vector<std::string>{DSoundErrorText(DSERR_NOINTERFACE)});
}

// Here the entry is already in the list when the device refuses, so the call still returns its
// index 0 and the caller learns of the failure only from the message.
TEST_F(SoundBuffer, RefusedPositionsAreShownAndTheEntryStays) {
  Load();
  testsupport::InjectFault(testsupport::Op::SetNotificationPositions, DSERR_INVALIDPARAM, 1);
  EXPECT_EQ(buffer->AddNotification(100), 0);
  EXPECT_EQ(buffer->Notifications.size(), 1u);
  EXPECT_EQ(messages, std::vector<std::string>{"SetNotificationPositions: " +
                                               DSoundErrorText(DSERR_INVALIDPARAM)});
}

// Each round starts with the single entry 400, so adding 800 yields index 1. The first round plays
// looping, the second once, and the restart has to keep that mode.
TEST_F(SoundBuffer, ChangingNotificationsOfAPlayingBufferRestartsItAsItPlayed) {
  Load();
  buffer->AddNotification(400);
  Listen();
  for (DWORD flags : {DWORD{DSBPLAY_LOOPING}, DWORD{0}}) {
    ASSERT_EQ(buffer->Play(flags), DS_OK);
    ASSERT_EQ(buffer->AddNotification(800), 1);
    EXPECT_TRUE(buffer->Playing());
    DWORD status = 0;
    buffer->BufferObject->GetStatus(&status);
    // The mask drops other status bits, so only playing and looping are compared.
    EXPECT_EQ(status & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING),
              DSBSTATUS_PLAYING | (flags ? DSBSTATUS_LOOPING : 0));
    buffer->DeleteNotification(0);
    EXPECT_TRUE(buffer->Playing());
    EXPECT_TRUE(messages.empty()) << messages.front();  // the device took the positions
    Settle();
    EXPECT_EQ(WaitListSize(), 2u);  // the wake event and the one entry left
    buffer->Stop();
    // Removes the remaining 800 and adds 400 again, which restores the list the next round
    // expects.
    buffer->DeleteNotification(0);
    buffer->AddNotification(400);
  }
}

// With three entries the valid indices are 0 to 2, so -1 and 3 lie just outside on either side.
// After the first entry goes, 800 becomes index 0 and 1200 becomes index 1.
TEST_F(SoundBuffer, DeletingShiftsTheLaterEntriesAndOutOfRangeDoesNothing) {
  Load();
  for (DWORD p : {400u, 800u, 1200u}) buffer->AddNotification(p);
  buffer->DeleteNotification(-1);
  buffer->DeleteNotification(3);
  ASSERT_EQ(buffer->Notifications.size(), 3u);
  buffer->DeleteNotification(0);
  ASSERT_EQ(buffer->Notifications.size(), 2u);
  EXPECT_EQ(buffer->Notifications[0]->Position, 800u);
  Listen();
  ASSERT_EQ(buffer->Play(0), DS_OK);
  // 400 frames are 1600 bytes, enough to pass both remaining offsets at frames 200 and 300.
  Play(400, 1);
  EXPECT_EQ(delivered, (std::vector<std::int32_t>{0, 1}));  // 400 is gone
}

TEST_F(SoundBuffer, ClearKeepsTheHandlerAndLeavesTheDeviceWithoutPositions) {
  Load();
  for (DWORD p : {400u, 800u}) buffer->AddNotification(p);
  Listen();
  ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
  buffer->Stop();
  // Counted while both entries still hold their events, as the base for the difference of two
  // below.
  const long events = platform::LiveEventCount();
  buffer->ClearNotification();
  EXPECT_TRUE(buffer->Notifications.empty());
  EXPECT_TRUE(static_cast<bool>(buffer->OnNotify()));
  // The thread's wait list holds the events too, so the count drops only once the handed-over
  // steps have been served.
  Settle();
  EXPECT_EQ(platform::LiveEventCount(), events - 2);  // the list let go of them too
  // Were a position left with the device it would fire here.
  buffer->AddNotification(DSBPN_OFFSETSTOP);
  // A looping buffer does not reach its stop during this run, so the new entry stays silent. The
  // 4410 frames cover the whole sound once, which would pass the old offsets 400 and 800.
  ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
  Play(4410);
  EXPECT_TRUE(delivered.empty());
}

TEST_F(SoundBuffer, ALostBufferIsRestoredOrHandedToOnRestore) {
  Load();
  using testsupport::InjectFault;
  using testsupport::Op;
  // Restored by the device: plays on.
  InjectFault(Op::Play, DSERR_BUFFERLOST, 1);
  // Each injected fault hits a single call: the first Play reports the loss, Restore succeeds, and
  // the repeated Play returns DS_OK.
  EXPECT_EQ(buffer->Play(0), DS_OK);
  EXPECT_TRUE(buffer->Playing());
  buffer->Stop();

  // Not restorable, no handler: lost.
  InjectFault(Op::Play, DSERR_BUFFERLOST, 1);
  InjectFault(Op::Restore, DSERR_GENERIC, 1);
  // The caller gets the original loss code and not the error from Restore.
  EXPECT_EQ(buffer->Play(0), DSERR_BUFFERLOST);
  EXPECT_FALSE(buffer->Playing());

  // Not restorable, with a handler that loads anew: played once more.
  int restores = 0;
  // The handler loads through the sender while Play is still running, so Play has to use the new
  // BufferObject for its second attempt and not one it remembered.
  buffer->OnRestore = [&](platform::TObject* sender) {
    ++restores;
    static_cast<TDSoundBuffer*>(sender)->LoadFromStream(StreamOf(kTitle), kNotifyFlags);
  };
  InjectFault(Op::Play, DSERR_BUFFERLOST, 1);
  InjectFault(Op::Restore, DSERR_GENERIC, 1);
  EXPECT_EQ(buffer->Play(0), DS_OK);
  EXPECT_EQ(restores, 1);
  EXPECT_TRUE(buffer->Playing());
  EXPECT_NE(buffer->BufferObject, nullptr);

  // Any failure other than DS_OK leaves Playing false.
  buffer->Stop();
  InjectFault(Op::Play, DSERR_INVALIDCALL, 1);
  EXPECT_EQ(buffer->Play(0), DSERR_INVALIDCALL);
  EXPECT_FALSE(buffer->Playing());
}

// Playing follows the device and not the request: after a refused Stop it stays true, and the
// second Stop can still end the sound.
TEST_F(SoundBuffer, AStopTheDeviceRefusesLeavesTheBufferPlaying) {
  Load();
  ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
  testsupport::InjectFault(testsupport::Op::Stop, DSERR_GENERIC, 1);
  buffer->Stop();
  EXPECT_TRUE(buffer->Playing());  // as it is heard
  // Drops what was captured so far, so heard holds only sound made after the refused Stop.
  output->TakeCaptured();
  Play(4410);
  const auto heard = output->TakeCaptured();
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](std::int16_t s) { return s != 0; }));
  buffer->Stop();
  EXPECT_FALSE(buffer->Playing());
}

// The text is recognized as no wave before the old buffer is given up, so the buffer object and
// its notification survive. The load neither raises nor shows a message.
TEST_F(SoundBuffer, ANonWaveStreamLeavesTheBufferAsItWas) {
  Load();
  buffer->AddNotification(400);
  IDirectSoundBuffer* loaded = buffer->BufferObject;
  const std::string text = "Dies ist keine Wellenform, nur Text.\n";
  buffer->LoadFromStream(StreamOf(Bytes(text.begin(), text.end())), kNotifyFlags);
  EXPECT_EQ(buffer->BufferObject, loaded);
  EXPECT_EQ(buffer->Notifications.size(), 1u);
  EXPECT_TRUE(messages.empty());
}

// A new load empties the list and drops NotifyObject, which is fetched again by the next
// AddNotification. The handler set before the load stays in force.
TEST_F(SoundBuffer, ASecondLoadGetsANewBufferWhoseNewPositionsTakeEffect) {
  Load();
  buffer->AddNotification(400);
  Listen();
  Load(kNotifyFlags, Wav(2, 16, 44100, Samples(8000)));
  EXPECT_TRUE(buffer->Notifications.empty());
  EXPECT_EQ(buffer->NotifyObject, nullptr);
  ASSERT_EQ(buffer->AddNotification(1200), 0);
  EXPECT_NE(buffer->NotifyObject, nullptr);
  DSBCAPS caps{};
  // DirectSound expects the caller to fill in the structure's size before GetCaps.
  caps.dwSize = 20;
  ASSERT_EQ(buffer->BufferObject->GetCaps(&caps), DS_OK);
  EXPECT_EQ(caps.dwBufferBytes, 8000u);
  EXPECT_EQ(caps.dwFlags, kNotifyFlags | DSBCAPS_STATIC);
  ASSERT_EQ(buffer->Play(0), DS_OK);
  // Offset 1200 is frame 300, so 400 frames are enough to reach it.
  Play(400, 1);
  EXPECT_EQ(delivered, std::vector<std::int32_t>{0});
}

TEST_F(SoundBuffer, PlainBufferDescriptionHoldsTheWholeData) {
  Load();
  // Overwriting DataSize after the load shows that the description takes its length from WaveFile
  // and not from the existing buffer.
  buffer->WaveFile.DataSize = 1000;
  DSBUFFERDESC desc;
  buffer->FillBufferDesc(0x80, desc);
  EXPECT_EQ(desc.dwSize, 20u);
  EXPECT_EQ(desc.dwBufferBytes, 1000u);
  // The requested 0x80 is joined with DSBCAPS_STATIC, which is 0x02, giving 0x82.
  EXPECT_EQ(desc.dwFlags, 0x82u);
  // The description points at the buffer's own format and holds no copy, so it is valid only as
  // long as the buffer object.
  EXPECT_EQ(desc.lpwfxFormat, &buffer->WaveFile.Format);
}

// Each fault strikes one call, so the loads fail one stage later each time: creating the buffer,
// Lock, Unlock, and last the reading of the data. The prefix of the message tells the stage.
TEST_F(SoundBuffer, LoadFailuresCarryTheirContext) {
  using testsupport::InjectFault;
  using testsupport::Op;
  InjectFault(Op::CreateSoundBuffer, DSERR_OUTOFMEMORY, 1);
  EXPECT_EQ(MessageOf([&] { Load(); }),
            "Pufferobjekt anlegen: " + DSoundErrorText(DSERR_OUTOFMEMORY));
  EXPECT_EQ(buffer->BufferObject, nullptr);

  InjectFault(Op::Lock, DSERR_INVALIDCALL, 1);
  EXPECT_EQ(MessageOf([&] { Load(); }),
            "TDSoundBuffer.LoadFromStream: Lock: " + DSoundErrorText(DSERR_INVALIDCALL));

  // The device takes the bytes at Unlock: a refused one left the buffer silent.
  InjectFault(Op::Unlock, DSERR_INVALIDPARAM, 1);
  EXPECT_EQ(MessageOf([&] { Load(); }),
            "TDSoundBuffer.LoadFromStream: Unlock: " + DSoundErrorText(DSERR_INVALIDPARAM));

  // The data chunk promises more than the file holds.
  EXPECT_EQ(MessageOf([&] { Load(kNotifyFlags, Wav(2, 16, 44100, Samples(4000), 8000)); }),
            "EOF beim Lesen der Audiodaten");
  // The header claims 8000 bytes but only 4000 follow. The exception comes after the buffer was
  // created, so the caller is left with a buffer object despite the failure.
  EXPECT_NE(buffer->BufferObject, nullptr);  // with what could be read
}

TEST_F(SoundBuffer, LoadFromFileReadsEverythingAndClosesTheFile) {
  // The process id in the name keeps test processes running at the same time from sharing one
  // file.
  const std::string path =
      ::testing::TempDir() + "sonelka_plain_" + std::to_string(getpid()) + ".wav";
  {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(kTitle.data(), 1, kTitle.size(), f);
    std::fclose(f);
  }
  buffer->LoadFromFile(path, 0);
  EXPECT_EQ(buffer->WaveFile.Stream, nullptr);
  ASSERT_EQ(buffer->Play(0), DS_OK);
  // Empties the capture first, so the comparison starts at the first frame of the title.
  output->TakeCaptured();
  // 17640 bytes at 4 bytes a frame are 4410 frames, exactly the whole sound.
  Play(kData.size() / 4);
  EXPECT_EQ(output->TakeCaptured(), AsOutput(kData, 2, 16));
  std::remove(path.c_str());
  // The file has just been removed, so opening it must raise EInOutError.
  EXPECT_THROW(buffer->LoadFromFile(path, 0), EInOutError);
}

}  // namespace

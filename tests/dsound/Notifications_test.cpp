// Position and stop notifications as the play cursor moves.
#include "DeviceFixture.h"

namespace {

// 1000 frames of 16-bit stereo: S = 4000 bytes, H = 2000, as the streaming
// buffer places them: H-1, S-1 and the stop.
constexpr DWORD kSize = 4000;

class NotificationTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    buffer = Make(Pcm(2, 16, 44100), kSize);
    events = SetPositions(buffer.get(), {kSize / 2 - 1, kSize - 1, DSBPN_OFFSETSTOP});
  }
  std::vector<std::uint64_t> Counts() {
    return {SignalCount(events[0]), SignalCount(events[1]), SignalCount(events[2])};
  }
  using Counts3 = std::vector<std::uint64_t>;

  Ref<IDirectSoundBuffer> buffer;
  std::vector<HANDLE> events;
};

TEST_F(NotificationTest, SmallStepsSignalEachPositionOncePerPassInOrder) {
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(Status(buffer.get()), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  // 100 frames = 400 bytes a step: step 5 covers bytes 1600..1999, step 10
  // covers 3600..3999 and wraps to 0.
  for (int step = 1; step <= 30; ++step) {
    output->Advance(100);
    Counts3 expected{step % 10 == 5 ? 1u : 0u, step % 10 == 0 ? 1u : 0u, 0};
    ASSERT_EQ(Counts(), expected) << "step " << step;
    EXPECT_EQ(Cursor(buffer.get()), (step % 10) * 400u);
  }
}

TEST_F(NotificationTest, OneLargeStepSignalsEveryPassAndWraps) {
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  output->Advance(150);  // cursor 600
  EXPECT_EQ(Counts(), (Counts3{0, 0, 0}));
  // 2500 frames = 10000 bytes from 600: passes 1999, 3999, 5999, 7999, 9999
  // (mod 4000) and stops at 10600 mod 4000.
  output->Advance(2500);
  EXPECT_EQ(Counts(), (Counts3{3, 2, 0}));
  EXPECT_EQ(Cursor(buffer.get()), 2600u);
  output->Advance(350);  // 2600 -> 4000 = 0: only the end
  EXPECT_EQ(Counts(), (Counts3{0, 1, 0}));
  EXPECT_EQ(Cursor(buffer.get()), 0u);
}

TEST_F(NotificationTest, StopKeepsThePositionAndSignalsTheStopOnce) {
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  output->Advance(600);  // 2400 bytes
  EXPECT_EQ(Counts(), (Counts3{1, 0, 0}));
  ASSERT_EQ(buffer->Stop(), DS_OK);
  EXPECT_EQ(Counts(), (Counts3{0, 0, 1}));
  EXPECT_EQ(Status(buffer.get()), 0u);
  EXPECT_EQ(Cursor(buffer.get()), 2400u);

  output->Advance(1000);             // stopped: nothing moves
  ASSERT_EQ(buffer->Stop(), DS_OK);  // not playing: no second stop signal
  EXPECT_EQ(Counts(), (Counts3{0, 0, 0}));
  EXPECT_EQ(Cursor(buffer.get()), 2400u);

  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);  // resumes where it stopped
  output->Advance(400);
  EXPECT_EQ(Counts(), (Counts3{0, 1, 0}));
  EXPECT_EQ(Cursor(buffer.get()), 0u);
}

TEST_F(NotificationTest, OneShotPlaySignalsTheEndThenStops) {
  std::vector<std::int16_t> samples(kSize / 2, 1000);
  Fill(buffer.get(), samples);
  ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(Status(buffer.get()), DSBSTATUS_PLAYING);
  output->Advance(900);
  EXPECT_EQ(Counts(), (Counts3{1, 0, 0}));
  output->TakeCaptured();
  output->Advance(300);  // 100 frames to the end, then silence
  EXPECT_EQ(Counts(), (Counts3{0, 1, 1}));
  EXPECT_EQ(Status(buffer.get()), 0u);
  EXPECT_EQ(Cursor(buffer.get()), 0u);  // a one-shot play rewinds at its end
  auto captured = output->TakeCaptured();
  ASSERT_EQ(captured.size(), 600u);
  EXPECT_EQ(captured[199], 1000);
  EXPECT_EQ(captured[200], 0);
  output->Advance(2000);
  EXPECT_EQ(Counts(), (Counts3{0, 0, 0}));
}

TEST_F(NotificationTest, PositionsAreSetOnlyWhileStoppedAndCheckedAndCleared) {
  void* raw = nullptr;
  ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundNotify, &raw), DS_OK);
  Ref<IDirectSoundNotify> notify(static_cast<IDirectSoundNotify*>(raw));
  HANDLE event = CreateEvent();
  struct Case {
    DSBPOSITIONNOTIFY position;
    HRESULT expected;
  } cases[] = {
      {{kSize, event}, DSERR_INVALIDPARAM},
      {{0, nullptr}, DSERR_INVALIDPARAM},
      {{kSize - 1, event}, DS_OK},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(notify->SetNotificationPositions(1, &c.position), c.expected) << c.position.dwOffset;
  }
  EXPECT_EQ(notify->SetNotificationPositions(1, nullptr), DSERR_INVALIDPARAM);

  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  EXPECT_EQ(notify->SetNotificationPositions(0, nullptr), DSERR_INVALIDCALL);
  output->Advance(1000);
  EXPECT_EQ(SignalCount(event), 1u);  // the refused call left the positions alone

  ASSERT_EQ(buffer->Stop(), DS_OK);
  ASSERT_EQ(notify->SetNotificationPositions(0, nullptr), DS_OK);
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  output->Advance(3000);
  ASSERT_EQ(buffer->Stop(), DS_OK);
  EXPECT_EQ(SignalCount(event), 0u);
  EXPECT_EQ(Counts(), (Counts3{0, 0, 0}));
}

using PassingTest = DeviceTest;

TEST_F(PassingTest, APositionIsSignalledOnceItsByteHasPlayedNotWhenReached) {
  auto buffer = Make(Pcm(1, 8, 44100), 100);
  auto events = SetPositions(buffer.get(), {0, 10});
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  output->Advance(10);
  EXPECT_EQ(Cursor(buffer.get()), 10u);
  EXPECT_EQ(SignalCount(events[0]), 1u);
  EXPECT_EQ(SignalCount(events[1]), 0u);
  output->Advance(1);
  EXPECT_EQ(SignalCount(events[1]), 1u);
}

TEST_F(PassingTest, OutputFramesLongerThanTheBufferSignalEveryPass) {
  // 4.5 source frames per output frame over a 4-frame buffer: 8 output frames
  // play 36 bytes, 9 passes, some output frames wrapping twice.
  auto buffer = Make(Pcm(1, 8, 198450), 4);
  auto events = SetPositions(buffer.get(), {0, 3});
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  output->Advance(8);
  EXPECT_EQ(SignalCount(events[0]), 9u);
  EXPECT_EQ(SignalCount(events[1]), 9u);
  EXPECT_EQ(Cursor(buffer.get()), 0u);
}

}  // namespace

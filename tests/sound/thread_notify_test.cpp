// The notification thread: its wait list, the dispatch of signalled events
// into the main thread, and the ways it ends.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SoundFixture.h"
#include "platform/Exception.h"

namespace {

using namespace soundtest;

// 100 ms of 16-bit stereo sound: 17640 bytes.
const Bytes kNotifiedTitle = Wav(2, 16, 44100, Samples(17640));

class NotificationThread : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(DirectSoundInitialize(owner.get()));
  }

  struct Delivery {
    TDSoundBuffer* buffer;
    std::int32_t eventNo;
  };

  // A loaded buffer with notifications at the given positions, a handler
  // that records each delivery, playing looping.
  TDSoundBuffer* PlayingBuffer(std::vector<DWORD> positions = {4000, 8000, DSBPN_OFFSETSTOP}) {
    auto* buffer = new TDSoundBuffer(owner.get());
    buffer->LoadFromStream(StreamOf(kNotifiedTitle), kNotifyFlags);
    for (DWORD p : positions) buffer->AddNotification(p);
    buffer->SetOnNotify([this](platform::TObject* sender) {
      auto* b = static_cast<TDSoundBuffer*>(sender);
      deliveries.push_back({b, b->EventNo});
    });
    EXPECT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
    Settle();
    return buffer;
  }

  std::vector<Delivery> deliveries;
};

TEST_F(NotificationThread, WaitListsHoldTheEventsOfPlayingBuffersWithAHandler) {
  EXPECT_EQ(WaitListSize(), 1u);
  auto* first = PlayingBuffer();
  EXPECT_EQ(WaitListSize(), 4u);
  auto* second = PlayingBuffer();
  ASSERT_EQ(WaitListSize(), 7u);
  auto thread = Thread();
  EXPECT_EQ(thread->Handles[4], second->Notifications[0]->Event);
  EXPECT_EQ(thread->Owners[4], second);

  // Table: which event is signalled, which buffer and EventNo arrive.
  struct Case {
    TDSoundBuffer* buffer;
    int entry;
  };
  for (const Case& c : {Case{first, 1}, Case{second, 0}, Case{second, 2}, Case{first, 0}}) {
    deliveries.clear();
    SetEvent(c.buffer->Notifications[c.entry]->Event);
    Settle();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].buffer, c.buffer);
    EXPECT_EQ(deliveries[0].eventNo, c.entry);
  }

  // A buffer without a handler leaves the list at the next rebuild, here
  // the one that restarting the first buffer asks for.
  second->SetOnNotify(nullptr);
  first->DeleteNotification(2);
  Settle();
  EXPECT_EQ(WaitListSize(), 3u);
}

TEST_F(NotificationThread, AssigningAHandlerToAPlayingBufferWakesTheThread) {
  auto* buffer = new TDSoundBuffer(owner.get());
  buffer->LoadFromStream(StreamOf(kNotifiedTitle), kNotifyFlags);
  buffer->AddNotification(100);
  ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
  Settle();
  EXPECT_EQ(WaitListSize(), 1u);
  buffer->SetOnNotify([](platform::TObject*) {});
  Settle();
  EXPECT_EQ(WaitListSize(), 2u);
}

TEST_F(NotificationThread, A21stBufferOverflowsTheListOnce) {
  for (bool assigned : {true, false}) {
    int overflows = 0;
    platform::TObject* sender = nullptr;
    OnMaxEventsExceeded = nullptr;
    if (assigned) {
      OnMaxEventsExceeded = [&](platform::TObject* s) {
        ++overflows;
        sender = s;
      };
    }
    std::vector<TDSoundBuffer*> buffers;
    for (int i = 0; i < 21; ++i) {
      buffers.push_back(new TDSoundBuffer(owner.get()));
      buffers.back()->LoadFromStream(StreamOf(kNotifiedTitle), kNotifyFlags);
      for (DWORD p : {100u, 200u, 300u}) buffers.back()->AddNotification(p);
      buffers.back()->SetOnNotify([](platform::TObject*) {});
    }
    for (auto* b : buffers) ASSERT_EQ(b->Play(DSBPLAY_LOOPING), DS_OK);
    Settle();
    // Each Play may have caused a rebuild of its own; count one rebuild.
    overflows = 0;
    DSoundComponent->WakeThread();
    Settle();
    auto thread = Thread();
    ASSERT_EQ(thread->Handles.size(), 63u);
    EXPECT_EQ(thread->Handles[61], buffers[20]->Notifications[0]->Event);
    EXPECT_EQ(thread->Handles[62], buffers[20]->Notifications[1]->Event);
    EXPECT_EQ(overflows, assigned ? 1 : 0);
    if (assigned) {
      EXPECT_EQ(sender, thread.get());
    }
    for (auto* b : buffers) delete b;
    DSoundComponent->WakeThread();
    Settle();
    EXPECT_EQ(WaitListSize(), 1u);
  }
}

TEST_F(NotificationThread, StopWithTheStopEntryLastDeliversItAfterTheRebuild) {
  auto* buffer = PlayingBuffer();
  std::size_t listSizeInHandler = 0;
  buffer->SetOnNotify([&](platform::TObject* sender) {
    deliveries.push_back({buffer, static_cast<TDSoundBuffer*>(sender)->EventNo});
    listSizeInHandler = WaitListSize();
  });
  buffer->Stop();
  EXPECT_FALSE(buffer->Playing());
  Settle();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].eventNo, 2);
  EXPECT_EQ(listSizeInHandler, 1u);  // the stopped buffer had left the list
}

// Stop before the thread has taken the playing buffer into its wait list:
// the stop notification is owed all the same, however quick the stop was,
// and a later Play, Stop and wake-up neither lose nor repeat it.
TEST_F(NotificationThread, AStopBeforeTheFirstRebuildIsStillDeliveredOnce) {
  auto* buffer = new TDSoundBuffer(owner.get());
  buffer->LoadFromStream(StreamOf(kNotifiedTitle), kNotifyFlags);
  for (DWORD p : {4000u, 8000u, DSBPN_OFFSETSTOP}) buffer->AddNotification(p);
  buffer->SetOnNotify([this](platform::TObject* sender) {
    auto* b = static_cast<TDSoundBuffer*>(sender);
    deliveries.push_back({b, b->EventNo});
  });
  Settle();
  ASSERT_EQ(WaitListSize(), 1u);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    deliveries.clear();
    ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);  // the rebuild it asks for waits
    buffer->Stop();
    Settle();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].eventNo, 2);
    EXPECT_EQ(WaitListSize(), 1u) << "the stopped buffer stays waited on";
    DSoundComponent->WakeThread();
    Settle();
    EXPECT_EQ(deliveries.size(), 1u);
  }
}

TEST_F(NotificationThread, StopWithTheStopEntryElsewhereDeliversNothing) {
  for (auto positions : {std::vector<DWORD>{DSBPN_OFFSETSTOP, 4000}, std::vector<DWORD>{4000}}) {
    deliveries.clear();
    auto* buffer = PlayingBuffer(positions);
    buffer->Stop();
    Settle();
    EXPECT_TRUE(deliveries.empty());
    EXPECT_EQ(WaitListSize(), 1u);
    delete buffer;
  }
}

TEST_F(NotificationThread, AFailingHandlerIsReportedOnceAndTheWorkerGoesOn) {
  auto* buffer = PlayingBuffer();
  int calls = 0;
  buffer->SetOnNotify([&](platform::TObject*) {
    ++calls;
    throw Exception("TDSoundStreamBuffer.LoadNextChunk: kaputt");
  });
  for (int i = 0; i < 3; ++i) {
    SetEvent(buffer->Notifications[0]->Event);
    Settle();
  }
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(messages, std::vector<std::string>{"TDSoundStreamBuffer.LoadNextChunk: kaputt"});
  EXPECT_EQ(platform::LiveThreadCount(), 1);
}

// A wait that fails every time: retried with growing pauses rather than at
// full speed, shown once, and the worker ends instead of looping for ever.
TEST_F(NotificationThread, AWaitThatKeepsFailingIsShownOnceAndEndsTheWorker) {
  // The write end of a pipe without a reader: poll reports an error on it.
  int broken[2];
  ASSERT_EQ(::pipe(broken), 0);
  ::close(broken[0]);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);  // should anyone set the event now
  auto* buffer = PlayingBuffer();
  // Replaced while the worker sits in this step, so its next wait fails.
  buffer->SetOnNotify([&](platform::TObject*) { ::dup2(broken[1], Thread()->WakeEvent->Fd()); });
  SetEvent(buffer->Notifications[0]->Event);
  Settle();  // quiet only once the worker has ended
  EXPECT_TRUE(platform::WaitForThreadsToEnd(std::chrono::seconds(30)));
  EXPECT_EQ(Thread(), nullptr);
  EXPECT_EQ(messages, std::vector<std::string>{
                          "Fehler beim Warten auf die Benachrichtigungen des Soundgeräts."});
  sigaction(SIGPIPE, &previous, nullptr);
  ::close(broken[1]);
}

TEST_F(NotificationThread, WmQuitEndsTheWorkerAndLaterWakeUpsDoNothing) {
  auto* buffer = PlayingBuffer();
  Thread()->PostThreadMessage(platform::WM_QUIT);
  ASSERT_TRUE(platform::WaitForThreadsToEnd(std::chrono::seconds(30)));
  EXPECT_EQ(Thread(), nullptr);  // it freed itself
  SetEvent(buffer->Notifications[0]->Event);
  buffer->Stop();  // with the stop entry last: signals the stop event
  EXPECT_EQ(sync->Pump(), 0u);
  EXPECT_TRUE(deliveries.empty());
  DSoundComponent->WakeThread();  // the device is still usable
  EXPECT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
}

TEST_F(NotificationThread, AStepHandedOverBeforeTheDeviceWentDoesNothing) {
  auto* buffer = PlayingBuffer();
  SetEvent(buffer->Notifications[1]->Event);
  // Wait for the worker to hand the dispatch over, without serving it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (sync->QueuedSteps() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_EQ(sync->QueuedSteps(), 1u);
  DirectSoundFinalize();  // frees the buffer the step is about
  Settle();
  EXPECT_TRUE(deliveries.empty());
  EXPECT_TRUE(platform::WaitForThreadsToEnd(std::chrono::seconds(30)));
}

TEST_F(NotificationThread, AHandlerMayFreeTheDeviceWhoseThreadCalledIt) {
  auto* buffer = PlayingBuffer();
  std::weak_ptr<TDSoundThread> thread = Thread();
  int calls = 0;
  buffer->SetOnNotify([&](platform::TObject*) {
    ++calls;
    DirectSoundFinalize();
  });
  SetEvent(buffer->Notifications[0]->Event);
  SetEvent(buffer->Notifications[1]->Event);  // pending, never delivered
  Settle();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(DSoundComponent, nullptr);
  ASSERT_TRUE(platform::WaitForThreadsToEnd(std::chrono::seconds(30)));
  EXPECT_TRUE(thread.expired());
  // A new set-up works as the first did.
  ASSERT_TRUE(DirectSoundInitialize(owner.get()));
  PlayingBuffer();
  EXPECT_EQ(WaitListSize(), 4u);
}

TEST_F(NotificationThread, ASignalOfADestroyedBufferIsDropped) {
  auto* buffer = PlayingBuffer();
  auto* other = PlayingBuffer();
  HANDLE held = buffer->Notifications[0]->Event;  // still in the wait list
  delete buffer;
  SetEvent(held);
  Settle();
  EXPECT_TRUE(deliveries.empty());
  EXPECT_EQ(WaitListSize(), 4u);  // the rebuild dropped its events
  SetEvent(other->Notifications[0]->Event);
  Settle();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_EQ(deliveries[0].buffer, other);
}

}  // namespace

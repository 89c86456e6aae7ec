// Events and the wait for any of them, as the notification thread uses them.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "testsupport/WorkerIdle.h"

namespace {

// The events start unsignalled, which the polls below rely on: a signalled event 0 would win every
// wait.
std::vector<HANDLE> MakeEvents(int n) {
  std::vector<HANDLE> events;
  for (int i = 0; i < n; ++i) events.push_back(CreateEvent());
  return events;
}

TEST(EventWait, ReportsLowestSignalledIndexAndResetsOnlyThatOne) {
  platform::MessageQueue queue;
  auto events = MakeEvents(4);
  // The higher index is signalled first, so the 1 reported next shows that position in the list
  // decides, not the order of the signals.
  SetEvent(events[3]);
  SetEvent(events[1]);
  SetEvent(events[1]);  // a second signal collapses into the first
  // A bound of 0 polls. The first call takes event 1 and resets it, the second finds event 3 still
  // signalled, the third finds nothing.
  EXPECT_EQ(MsgWaitForMultipleObjects(4, events.data(), queue, 0), 1u);
  EXPECT_EQ(MsgWaitForMultipleObjects(4, events.data(), queue, 0), 3u);
  EXPECT_EQ(MsgWaitForMultipleObjects(4, events.data(), queue, 0), WAIT_FAILED);  // timed out
}

TEST(EventWait, AWaitingMessageReportsTheCountAndStaysQueued) {
  platform::MessageQueue queue;
  auto events = MakeEvents(2);
  queue.Post({platform::WM_QUIT});
  // The count, 2, is one past the last index, so a message cannot be mistaken for an event.
  EXPECT_EQ(MsgWaitForMultipleObjects(2, events.data(), queue, 0), 2u);
  SetEvent(events[1]);
  EXPECT_EQ(MsgWaitForMultipleObjects(2, events.data(), queue, 0), 1u);  // events come first

  platform::MSG msg;
  ASSERT_TRUE(queue.Peek(msg));
  EXPECT_EQ(msg.message, platform::WM_QUIT);
  EXPECT_FALSE(queue.Peek(msg));
  // The wait above reset event 1 and Peek emptied the queue, so nothing is left to report.
  EXPECT_EQ(MsgWaitForMultipleObjects(2, events.data(), queue, 0), WAIT_FAILED);
}

TEST(EventWait, RefusesMoreThan63HandlesAndNullHandles) {
  platform::MessageQueue queue;
  auto events = MakeEvents(64);
  // WAIT_FAILED also means a timeout. With event 0 signalled an accepted list would return 0, so
  // the failure below can only be a refusal; it leaves the signal in place for the 63-handle wait.
  SetEvent(events[0]);
  EXPECT_EQ(MsgWaitForMultipleObjects(64, events.data(), queue, 0), WAIT_FAILED);
  EXPECT_EQ(MsgWaitForMultipleObjects(63, events.data(), queue, 0), 0u);

  std::vector<HANDLE> withNull{CreateEvent(), nullptr};
  SetEvent(withNull[0]);
  EXPECT_EQ(MsgWaitForMultipleObjects(2, withNull.data(), queue, 0), WAIT_FAILED);
}

TEST(EventWait, AWaitListCopyOutlivesTheClosedOriginal) {
  platform::MessageQueue queue;
  HANDLE original = CreateEvent();
  std::vector<HANDLE> waitList{original};
  // The count is of events, not handles: original and the list entry share one event, which goes
  // when the last of them does.
  const long before = platform::LiveEventCount();
  CloseHandle(original);
  EXPECT_FALSE(original);
  EXPECT_FALSE(SetEvent(original));
  EXPECT_EQ(platform::LiveEventCount(), before);  // the list still holds it
  SetEvent(waitList[0]);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, waitList.data(), queue, INFINITE), 0u);
  waitList.clear();
  EXPECT_EQ(platform::LiveEventCount(), before - 1);
}

TEST(EventWait, WakesAWaiterBlockedInAnotherThread) {
  platform::MessageQueue queue;
  auto events = MakeEvents(3);
  DWORD result = 99;
  // The signal may come before or after the thread blocks; an event stays signalled until a wait
  // takes it, so both orders give 2. The result is read after join, which also orders the two
  // threads' accesses.
  std::thread waiter(
      [&] { result = MsgWaitForMultipleObjects(3, events.data(), queue, INFINITE); });
  SetEvent(events[2]);
  waiter.join();
  EXPECT_EQ(result, 2u);
}

// The bound holds from the call: a wait that signals keep interrupting
// must still end, where starting the bound afresh each time never would.
TEST(EventWait, AFiniteBoundEndsAWaitThatSignalsKeepInterrupting) {
  // The flags stay zero, so without SA_RESTART a signal can break off a blocking call. A handler
  // is needed because SIGUSR1 by default ends the process.
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &quiet, &previous), 0);
  platform::MessageQueue queue;
  HANDLE never = CreateEvent();
  std::atomic<bool> returned{false};
  DWORD result = 0;
  std::thread waiter([&] {
    result = MsgWaitForMultipleObjects(1, &never, queue, 200);
    returned = true;
  });
  // This cap of 30 seconds, far above the 200 ms bound, lets a faulty wait fail the test instead
  // of looping forever.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!returned && std::chrono::steady_clock::now() < giveUp) {
    pthread_kill(waiter.native_handle(), SIGUSR1);
    std::this_thread::yield();
  }
  // Taken before join: once the signals stop, even a wait that restarts its bound would end, and
  // the flag would be true regardless.
  const bool endedWhileInterrupted = returned;
  waiter.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_TRUE(endedWhileInterrupted) << "every interruption started the bound afresh";
  EXPECT_EQ(result, WAIT_FAILED);
}

TEST(WorkerIdle, AnnouncedRunningAndSignalledWorkersAreNotIdle) {
  ASSERT_TRUE(platform::IsEveryWorkerIdle());
  // An announcement counts as activity before any thread exists, which closes the gap between
  // deciding to start a worker and its first step.
  platform::AnnounceWorker();
  EXPECT_FALSE(platform::IsEveryWorkerIdle());

  platform::MessageQueue queue;
  HANDLE wake = CreateEvent();
  HANDLE go = CreateEvent();
  HANDLE release = CreateEvent();
  std::thread worker([&] {
    platform::WorkerActivityScope activity(true);
    SetEvent(go);
    MsgWaitForMultipleObjects(1, &wake, queue, INFINITE);
    MsgWaitForMultipleObjects(1, &release, queue, INFINITE);
  });
  // Returns once the worker's scope exists; without it the loop below could look before the worker
  // had registered.
  MsgWaitForMultipleObjects(1, &go, queue, INFINITE);
  // Registered now; idle as soon as it sits in its first wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Between signalling go and blocking on wake the worker still counts as running, hence the
  // polling.
  while (!platform::IsEveryWorkerIdle() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_TRUE(platform::IsEveryWorkerIdle());
  SetEvent(release);  // signalled but not the handle it waits on: still idle
  EXPECT_TRUE(platform::IsEveryWorkerIdle());
  // Release is already signalled, so the worker passes its second wait at once and ends.
  SetEvent(wake);
  worker.join();
  EXPECT_TRUE(platform::IsEveryWorkerIdle());
}

}  // namespace

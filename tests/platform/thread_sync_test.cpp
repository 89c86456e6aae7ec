// The worker thread object and the synchronized call into the main thread.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/Exception.h"
#include "platform/Synchronize.h"
#include "platform/Thread.h"
#include "testsupport/TestSynchronizer.h"

namespace {

using platform::TestSynchronizer;

// Runs a body given by the test in the worker.
class LambdaThread : public platform::TThread {
 public:
  // The body receives the thread itself, so a test's lambda can call Synchronize and Queue on the
  // very thread it runs in.
  explicit LambdaThread(std::function<void(LambdaThread&)> body) : body_(std::move(body)) {}
  // The wait belongs in this destructor and not in a base class: body_ is destroyed right after
  // it, and the worker may still be executing that function.
  ~LambdaThread() override {
    Terminate();
    WaitFor();
  }
  using TThread::Queue;
  using TThread::Synchronize;

 protected:
  void Execute() override { body_(*this); }

 private:
  std::function<void(LambdaThread&)> body_;
};

class ThreadSync : public ::testing::Test {
 protected:
  // The synchronizer is one setting for the whole process, so the one found here is kept and put
  // back in TearDown.
  void SetUp() override {
    sync_ = std::make_shared<TestSynchronizer>();
    previous_ = platform::SetSynchronizer(sync_);
  }
  // Close comes first so that a worker still waiting for a step gets it back unrun and can end.
  // The wait is limited to 30 seconds, so a stuck thread fails the test and does not hang the run.
  void TearDown() override {
    sync_->Close();
    platform::SetSynchronizer(previous_);
    EXPECT_TRUE(platform::WaitForThreadsToEnd(std::chrono::seconds(30)));
  }
  std::shared_ptr<TestSynchronizer> sync_;
  std::shared_ptr<platform::Synchronizer> previous_;
};

// The locals are shared without a lock. Synchronize holds the worker until the step has run, and
// WaitFor ends before the main thread reads seenByWorker, so no two accesses overlap.
TEST_F(ThreadSync, StepRunsInTheMainThreadWhileTheWorkerWaits) {
  const auto mainId = std::this_thread::get_id();
  std::thread::id stepThread;
  int seenByWorker = 0;
  int value = 0;
  LambdaThread worker([&](LambdaThread& self) {
    EXPECT_TRUE(self.Synchronize([&] {
      stepThread = std::this_thread::get_id();
      value = 42;
    }));
    seenByWorker = value;
  });
  worker.Start();
  // Pumping has to come before WaitFor. The worker is blocked until this thread runs its step, so
  // waiting first would leave both threads waiting for each other.
  ASSERT_TRUE(sync_->PumpUntilQuiet());
  worker.WaitFor();
  EXPECT_EQ(stepThread, mainId);
  EXPECT_EQ(seenByWorker, 42);
}

// The step throws while the main thread runs it, yet the catch block stands in the worker. The
// second step appends "+", so the expected text proves both the rethrow and the later service.
TEST_F(ThreadSync, StepExceptionIsRethrownInTheWorker) {
  std::string caught;
  LambdaThread worker([&](LambdaThread& self) {
    try {
      self.Synchronize([] { throw Exception("Schritt fehlgeschlagen"); });
    } catch (const Exception& e) {
      caught = e.Message();
    }
    // The worker goes on and can be served again.
    self.Synchronize([&] { caught += "+"; });
  });
  worker.Start();
  ASSERT_TRUE(sync_->PumpUntilQuiet());
  worker.WaitFor();
  EXPECT_EQ(caught, "Schritt fehlgeschlagen+");
}

// Each flag starts with the opposite of its expected value, so a call that never returned could
// not pass for a refused one.
TEST_F(ThreadSync, CloseReturnsQueuedAndLaterStepsUnrun) {
  bool ran = false;
  bool firstResult = true;
  bool laterResult = true;
  LambdaThread worker([&](LambdaThread& self) {
    firstResult = self.Synchronize([&] { ran = true; });
    laterResult = self.Synchronize([&] { ran = true; });
  });
  worker.Start();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Close must meet a step that is already queued; closing earlier would turn the first call into
  // a second case of a late one. The deadline keeps a worker that never queues from hanging the
  // loop.
  while (sync_->QueuedSteps() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_EQ(sync_->QueuedSteps(), 1u);
  sync_->Close();
  worker.WaitFor();
  EXPECT_EQ(sync_->Pump(), 0u);  // the dropped step leaves the queue without running
  EXPECT_EQ(sync_->QueuedSteps(), 0u);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(firstResult);
  EXPECT_FALSE(laterResult);
  EXPECT_TRUE(worker.Terminated());  // nobody will serve it again
}

// The test's own thread counts as the main thread, so Call runs the step inline and needs no pump.
// After Close even this direct call is refused, and value stays 7.
TEST_F(ThreadSync, CallFromTheMainThreadRunsAtOnce) {
  int value = 0;
  EXPECT_TRUE(sync_->Call([&] { value = 7; }));
  EXPECT_EQ(value, 7);
  EXPECT_EQ(sync_->QueuedSteps(), 0u);
  sync_->Close();
  EXPECT_FALSE(sync_->Call([&] { value = 8; }));
  EXPECT_EQ(value, 7);
}

// WaitFor can follow Start without pumping, because Synchronize returns false at once when there
// is nobody to hand the step to.
TEST_F(ThreadSync, WithoutSynchronizerTheStepDoesNotRunAndTheThreadEnds) {
  platform::SetSynchronizer(nullptr);
  bool ran = false;
  bool result = true;
  LambdaThread worker([&](LambdaThread& self) { result = self.Synchronize([&] { ran = true; }); });
  worker.Start();
  worker.WaitFor();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(result);
  EXPECT_TRUE(worker.Terminated());
}

TEST_F(ThreadSync, PostedMessagesReachTheWorkersQueue) {
  std::uint32_t received = 0;
  LambdaThread worker([&](LambdaThread& self) {
    platform::MSG msg;
    // Peek comes before the wait because the message may have been posted before the body began.
    // After each wake the queue is looked at again, so a wake without a message only leads to
    // another wait.
    while (!self.Queue().Peek(msg)) {
      MsgWaitForMultipleObjects(0, nullptr, self.Queue(), INFINITE);
    }
    received = msg.message;
  });
  worker.Start();
  worker.PostThreadMessage(platform::WM_QUIT);
  worker.WaitFor();
  EXPECT_EQ(received, platform::WM_QUIT);
}

// A self-freeing thread whose body waits for a go signal.
class SelfFreeing : public platform::TThread {
 public:
  // The flag is set in the constructor, before Start can run. The bool behind destroyed has to
  // outlive the thread, since the destructor writes to it.
  SelfFreeing(HANDLE go, bool* destroyed) : go_(std::move(go)), destroyed_(destroyed) {
    SetFreeOnTerminate(true);
  }
  ~SelfFreeing() override { *destroyed_ = true; }

 protected:
  void Execute() override { MsgWaitForMultipleObjects(1, &go_, Queue(), INFINITE); }

 private:
  HANDLE go_;
  bool* destroyed_;
};

// The unsignalled event holds the worker in its body, so the live count of 1 and the unexpired
// weak pointer are checked before the thread can end.
TEST_F(ThreadSync, SelfFreeingThreadFreesItselfWhenItsBodyReturns) {
  HANDLE go = CreateEvent();
  bool destroyed = false;
  auto thread = std::make_shared<SelfFreeing>(go, &destroyed);
  std::weak_ptr<SelfFreeing> watch = thread;
  thread->Start();
  thread.reset();  // the worker's own reference keeps it alive
  EXPECT_EQ(platform::LiveThreadCount(), 1);
  EXPECT_FALSE(watch.expired());
  SetEvent(go);
  // This wait also orders the threads: only after it may destroyed be read or go out of scope.
  ASSERT_TRUE(platform::WaitForThreadsToEnd(std::chrono::seconds(30)));
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(watch.expired());
}

// No shared_ptr exists before Start here. The test keeps no copy of the pointer, as the object may
// be gone as soon as the event is set.
TEST_F(ThreadSync, SelfFreeingThreadStartedFromAPlainPointerIsAdopted) {
  HANDLE go = CreateEvent();
  bool destroyed = false;
  (new SelfFreeing(go, &destroyed))->Start();
  SetEvent(go);
  ASSERT_TRUE(platform::WaitForThreadsToEnd(std::chrono::seconds(30)));
  EXPECT_TRUE(destroyed);
}

// The exception stays inside the worker: WaitFor returns normally, and the thread is no longer
// counted as live.
TEST_F(ThreadSync, AnExceptionLeavingTheBodyEndsOnlyThatThread) {
  LambdaThread worker([](LambdaThread&) { throw std::runtime_error("boom"); });
  worker.Start();
  worker.WaitFor();
  EXPECT_EQ(platform::LiveThreadCount(), 0);
}

}  // namespace

/*
 * Runs each worker body on its own std::thread and keeps a process-wide count of the bodies that
 * have not ended. Start raises the count before the thread exists, Run lowers it as its last act,
 * and WaitForThreadsToEnd sleeps on that count. The terminate flag interrupts nothing by itself:
 * Execute has to poll Terminated.
 */
#include "platform/Thread.h"

#include <condition_variable>
#include <exception>
#include <iostream>
#include <mutex>

#include "platform/Synchronize.h"

namespace platform {
namespace {

// Never destroyed: a worker may end while the process is exiting.
struct LiveThreads {
  std::mutex mutex;  // guards count
  std::condition_variable ended;
  int count = 0;
};
LiveThreads& Live() {
  static auto* live = new LiveThreads;
  return *live;
}

void BodyStarting() {
  std::lock_guard lock(Live().mutex);
  ++Live().count;
}

void BodyEnded() {
  auto& live = Live();
  std::lock_guard lock(live.mutex);
  --live.count;
  live.ended.notify_all();
}

// Tells the observer (if any) that the worker runs while the scope lives.
struct ObservedWorker {
  ObservedWorker() {
    if (auto* observer = CurrentWorkerObserver()) observer->Started();
  }
  ~ObservedWorker() {
    if (auto* observer = CurrentWorkerObserver()) observer->Ended();
  }
  ObservedWorker(const ObservedWorker&) = delete;
  ObservedWorker& operator=(const ObservedWorker&) = delete;
};

}  // namespace

TThread::TThread() = default;

TThread::~TThread() {
  // Not joinable means never started, already waited for, or self-freeing, whose std::thread was
  // detached in Start.
  if (!worker_.joinable()) return;
  Terminate();
  // The last reference may be dropped inside the worker's own body.
  if (worker_.get_id() == std::this_thread::get_id()) {
    worker_.detach();
  } else {
    worker_.join();
  }
}

void TThread::Start() {
  BodyStarting();
  auto* observer = CurrentWorkerObserver();
  if (observer) observer->Announced();
  try {
    if (freeOnTerminate_) {
      std::shared_ptr<TThread> self = weak_from_this().lock();
      // The lock comes back empty when no shared_ptr owns the object yet; self then becomes its
      // first owner.
      if (!self) self.reset(this);
      std::thread(&TThread::Run, this, std::move(self)).detach();
    } else {
      worker_ = std::thread(&TThread::Run, this, nullptr);
    }
  } catch (...) {
    // No worker came into being, so the announcement and the count are both taken back; otherwise
    // WaitForThreadsToEnd would wait for a body that never runs.
    if (observer) observer->Withdrawn();
    BodyEnded();
    throw;
  }
}

void TThread::Run(TThread* self, std::shared_ptr<TThread> keepAlive) {
  {
    ObservedWorker observed;
    try {
      self->Execute();
    } catch (const std::exception& e) {
      std::cerr << "Sonelka: a worker thread ended by an exception: " << e.what() << '\n';
    } catch (...) {
      std::cerr << "Sonelka: a worker thread ended by an unknown exception\n";
    }
    // A self-freeing thread is destroyed here unless someone else holds it.
    keepAlive.reset();
  }
  // Comes after the inner scope, so a count of zero means the observer has been told and keepAlive
  // dropped. The object may be gone by now, hence a static function that no longer touches self.
  BodyEnded();
}

void TThread::Terminate() { terminated_.store(true); }

bool TThread::Terminated() const { return terminated_.load(); }

void TThread::SetFreeOnTerminate(bool value) { freeOnTerminate_ = value; }

void TThread::PostThreadMessage(std::uint32_t message) { queue_.Post(MSG{message}); }

void TThread::WaitFor() {
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

bool TThread::Synchronize(const std::function<void()>& step) {
  auto synchronizer = CurrentSynchronizer();
  // An exception from the step passes straight through here and leaves the terminate flag unset.
  if (synchronizer && synchronizer->Call(step)) return true;
  Terminate();
  return false;
}

int LiveThreadCount() {
  std::lock_guard lock(Live().mutex);
  return Live().count;
}

bool WaitForThreadsToEnd(std::chrono::milliseconds bound) {
  auto& live = Live();
  std::unique_lock lock(live.mutex);
  // The predicate is checked before sleeping, so with no live thread this returns true at once.
  return live.ended.wait_for(lock, bound, [&] { return live.count == 0; });
}

}  // namespace platform

#include "testsupport/TestSynchronizer.h"

#include "testsupport/WorkerIdle.h"

namespace platform {

bool TestSynchronizer::Post(const std::shared_ptr<PendingStep>& step) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(step);
  }
  posted_.notify_all();
  return true;
}

std::size_t TestSynchronizer::Pump() {
  std::size_t ran = 0;
  for (;;) {
    std::shared_ptr<PendingStep> step;
    {
      std::lock_guard lock(queueMutex_);
      if (queue_.empty()) return ran;
      step = std::move(queue_.front());
      queue_.pop_front();
    }
    if (Run(step)) ++ran;
  }
}

std::size_t TestSynchronizer::QueuedSteps() const {
  std::lock_guard lock(queueMutex_);
  return queue_.size();
}

bool TestSynchronizer::WaitForStep(std::chrono::milliseconds bound) {
  std::unique_lock lock(queueMutex_);
  return posted_.wait_for(lock, bound, [this] { return !queue_.empty(); });
}

bool TestSynchronizer::PumpUntilQuiet(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    Pump();
    // A worker that has just been served is not idle until it waits again,
    // so an empty queue plus idle workers means nothing more will come.
    if (IsEveryWorkerIdle() && QueuedSteps() == 0) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::unique_lock lock(queueMutex_);
    posted_.wait_for(lock, std::chrono::milliseconds(1), [this] { return !queue_.empty(); });
  }
}

}  // namespace platform

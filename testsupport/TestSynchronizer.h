#pragma once
// The test's main-thread side of the synchronized call: steps wait in a
// queue until the test pumps. Named in platform's namespace, beside the
// Synchronizer it serves; only tests and benchmarks link it.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "platform/Synchronize.h"

namespace platform {

class TestSynchronizer final : public Synchronizer {
 public:
  // Runs the steps queued now and those queued while it runs; returns how
  // many ran (a dropped step leaves the queue without running). Main thread.
  std::size_t Pump();
  // Pumps until no step is queued and every worker sits idle in its wait,
  // or until the bound has passed; true when it became quiet. Main thread.
  bool PumpUntilQuiet(std::chrono::milliseconds bound = std::chrono::seconds(30));
  std::size_t QueuedSteps() const;
  // Blocks until a step is queued or the bound has passed; true for a step.
  // Lets a loop serve a real-time output without spinning. Main thread.
  bool WaitForStep(std::chrono::milliseconds bound);

 protected:
  bool Post(const std::shared_ptr<PendingStep>& step) override;

 private:
  mutable std::mutex queueMutex_;  // guards queue_
  std::condition_variable posted_;
  std::deque<std::shared_ptr<PendingStep>> queue_;
};

}  // namespace platform

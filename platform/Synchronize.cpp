#include "platform/Synchronize.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <utility>

namespace platform {

// Queued -> Running -> Done, or Queued -> Dropped by Close. Only a step that
// is still Queued can be dropped, so the worker never returns while the main
// thread runs its step, and the step's function (owned by the waiting
// worker) is never used after the worker has returned.
class Synchronizer::PendingStep {
 public:
  explicit PendingStep(const std::function<void()>& step) : step_(step) {}

  // False when the step had been dropped and did not run.
  bool Run() {
    {
      std::lock_guard lock(mutex_);
      if (state_ != State::Queued) return false;
      state_ = State::Running;
    }
    std::exception_ptr failure;
    try {
      step_();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    failure_ = std::move(failure);
    state_ = State::Done;
    changed_.notify_all();
    return true;
  }

  void Drop() {
    std::lock_guard lock(mutex_);
    if (state_ != State::Queued) return;
    state_ = State::Dropped;
    changed_.notify_all();
  }

  // Worker: true when the step ran; rethrows its exception.
  bool Await() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return state_ == State::Done || state_ == State::Dropped; });
    if (state_ == State::Dropped) return false;
    // Every reference to the exception moves into the worker, so that it
    // is also freed there and never concurrently with the worker's use.
    if (auto failure = std::move(failure_)) std::rethrow_exception(failure);
    return true;
  }

 private:
  enum class State { Queued, Running, Done, Dropped };
  const std::function<void()>& step_;  // lives in the waiting worker's frame
  std::mutex mutex_;                   // guards state_ and failure_
  std::condition_variable changed_;
  State state_ = State::Queued;
  std::exception_ptr failure_;
};

Synchronizer::Synchronizer() : mainThread_(std::this_thread::get_id()) {}

Synchronizer::~Synchronizer() { Close(); }

bool Synchronizer::Call(const std::function<void()>& step) {
  if (std::this_thread::get_id() == mainThread_) {
    if (IsClosed()) return false;
    step();
    return true;
  }
  auto pending = std::make_shared<PendingStep>(step);
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    outstanding_.push_back(pending);
  }
  if (!Post(pending)) pending->Drop();
  struct ForgetOnReturn {
    Synchronizer* self;
    const std::shared_ptr<PendingStep>& step;
    ~ForgetOnReturn() { self->Forget(step); }
  } forget{this, pending};
  return pending->Await();
}

void Synchronizer::Forget(const std::shared_ptr<PendingStep>& step) {
  std::lock_guard lock(mutex_);
  std::erase(outstanding_, step);
}

void Synchronizer::Close() {
  std::vector<std::shared_ptr<PendingStep>> toDrop;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    toDrop = outstanding_;
  }
  for (auto& step : toDrop) step->Drop();
}

bool Synchronizer::IsClosed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool Synchronizer::Run(const std::shared_ptr<PendingStep>& step) { return step->Run(); }

namespace {
// Never destroyed: workers may still ask for it during static destruction.
struct Installed {
  std::mutex mutex;  // guards synchronizer
  std::shared_ptr<Synchronizer> synchronizer;
};
Installed& InstalledSynchronizer() {
  static auto* installed = new Installed;
  return *installed;
}
}  // namespace

std::shared_ptr<Synchronizer> SetSynchronizer(std::shared_ptr<Synchronizer> synchronizer) {
  auto& installed = InstalledSynchronizer();
  std::lock_guard lock(installed.mutex);
  return std::exchange(installed.synchronizer, std::move(synchronizer));
}

std::shared_ptr<Synchronizer> CurrentSynchronizer() {
  auto& installed = InstalledSynchronizer();
  std::lock_guard lock(installed.mutex);
  return installed.synchronizer;
}

}  // namespace platform

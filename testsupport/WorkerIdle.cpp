#include "testsupport/WorkerIdle.h"

#include <poll.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/Event.h"

namespace platform {
namespace {

// One record per registered worker. `waitingOn` holds the fds it polls
// while it sits in a wait.
struct WorkerRecord {
  std::vector<int> waitingOn;
  bool blocked = false;
};

bool AnyReadable(const std::vector<int>& fdList) {
  std::vector<pollfd> fds;
  for (int fd : fdList) fds.push_back({fd, POLLIN, 0});
  int n = ::poll(fds.data(), fds.size(), 0);
  return n != 0;  // an error counts as "not settled" too
}

// Never destroyed: a worker still blocked at process exit may wake and
// register its next wait after static destruction has begun.
class Registry final : public WorkerObserver {
 public:
  void Announced() override {
    std::lock_guard lock(mutex_);
    ++announced_;
  }
  void Withdrawn() override {
    std::lock_guard lock(mutex_);
    --announced_;
  }
  void Started() override { Register(true); }
  void Ended() override { Unregister(); }

  void Blocking(const int* fds, std::size_t count) override {
    if (!current_) return;
    std::lock_guard lock(mutex_);
    current_->waitingOn.assign(fds, fds + count);
    current_->blocked = true;
  }
  void Woken() override {
    if (!current_) return;
    std::lock_guard lock(mutex_);
    current_->blocked = false;
  }

  void Register(bool announced) {
    auto* record = new WorkerRecord;
    std::lock_guard lock(mutex_);
    workers_.push_back(record);
    if (announced) --announced_;
    current_ = record;
  }
  void Unregister() {
    std::lock_guard lock(mutex_);
    std::erase(workers_, current_);
    delete current_;
    current_ = nullptr;
  }

  bool EveryWorkerIdle() {
    std::lock_guard lock(mutex_);
    if (announced_ > 0) return false;
    return std::all_of(workers_.begin(), workers_.end(), [](const WorkerRecord* w) {
      return w->blocked && !AnyReadable(w->waitingOn);
    });
  }

 private:
  std::mutex mutex_;  // guards workers_, announced_ and every record
  std::vector<WorkerRecord*> workers_;
  int announced_ = 0;  // workers created but not yet registered
  static thread_local WorkerRecord* current_;
};

thread_local WorkerRecord* Registry::current_ = nullptr;

Registry& TheRegistry() {
  static auto* registry = [] {
    auto* created = new Registry;
    // Before main: no worker can exist yet, so none is missed.
    SetWorkerObserver(created);
    return created;
  }();
  return *registry;
}

// Installs the registry before main in every program that links this file.
[[maybe_unused]] const bool installed = (TheRegistry(), true);

}  // namespace

bool IsEveryWorkerIdle() { return TheRegistry().EveryWorkerIdle(); }

WorkerActivityScope::WorkerActivityScope(bool announced) { TheRegistry().Register(announced); }

WorkerActivityScope::~WorkerActivityScope() { TheRegistry().Unregister(); }

void AnnounceWorker() { TheRegistry().Announced(); }

void WithdrawWorker() { TheRegistry().Withdrawn(); }

}  // namespace platform

#include "platform/Event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <vector>

namespace platform {
namespace {

std::atomic<long> liveEvents{0};

// One record per registered worker. `waitingOn` is empty while the worker
// runs; it holds the fds it polls while it sits in a wait.
struct WorkerRecord {
  std::vector<int> waitingOn;
  bool blocked = false;
};

// Never destroyed: a worker still blocked at process exit may wake and
// register its next wait after static destruction has begun.
struct WorkerRegistry {
  std::mutex mutex;  // guards workers, announced and every record
  std::vector<WorkerRecord*> workers;
  int announced = 0;  // workers created but not yet registered
};
WorkerRegistry& Registry() {
  static auto* registry = new WorkerRegistry;
  return *registry;
}
thread_local WorkerRecord* currentWorker = nullptr;
std::atomic<EventSignalHook> signalHook{nullptr};

void MarkBlocked(const std::vector<pollfd>& fds) {
  if (!currentWorker) return;
  std::lock_guard lock(Registry().mutex);
  currentWorker->waitingOn.clear();
  for (const auto& p : fds) currentWorker->waitingOn.push_back(p.fd);
  currentWorker->blocked = true;
}

void MarkRunning() {
  if (!currentWorker) return;
  std::lock_guard lock(Registry().mutex);
  currentWorker->blocked = false;
}

bool AnyReadable(const std::vector<int>& fdList) {
  std::vector<pollfd> fds;
  for (int fd : fdList) fds.push_back({fd, POLLIN, 0});
  int n = ::poll(fds.data(), fds.size(), 0);
  return n != 0;  // an error counts as "not settled" too
}

}  // namespace

Event::Event() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  ++liveEvents;
}

Event::~Event() {
  ::close(fd_);
  --liveEvents;
}

void Event::Set() {
  if (auto hook = signalHook.load(std::memory_order_relaxed)) hook(this);
  std::uint64_t one = 1;
  // A full counter cannot happen (it only ever holds small counts); the
  // result is ignored because an event that is already set stays set.
  [[maybe_unused]] auto n = ::write(fd_, &one, sizeof one);
}

bool Event::TryConsume() {
  std::uint64_t value = 0;
  return ::read(fd_, &value, sizeof value) == sizeof value;
}

bool Event::IsSignalled() const {
  pollfd p{fd_, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

void MessageQueue::Post(const MSG& msg) {
  std::lock_guard lock(mutex_);
  queue_.push_back(msg);
  signal_.Set();
}

bool MessageQueue::Peek(MSG& msg) {
  std::lock_guard lock(mutex_);
  signal_.TryConsume();
  if (queue_.empty()) return false;
  msg = queue_.front();
  queue_.pop_front();
  if (!queue_.empty()) signal_.Set();
  return true;
}

WorkerActivityScope::WorkerActivityScope(bool announced) {
  auto* record = new WorkerRecord;
  auto& registry = Registry();
  std::lock_guard lock(registry.mutex);
  registry.workers.push_back(record);
  if (announced) --registry.announced;
  currentWorker = record;
}

WorkerActivityScope::~WorkerActivityScope() {
  auto& registry = Registry();
  std::lock_guard lock(registry.mutex);
  std::erase(registry.workers, currentWorker);
  delete currentWorker;
  currentWorker = nullptr;
}

void AnnounceWorker() {
  auto& registry = Registry();
  std::lock_guard lock(registry.mutex);
  ++registry.announced;
}

void WithdrawWorker() {
  auto& registry = Registry();
  std::lock_guard lock(registry.mutex);
  --registry.announced;
}

void SetEventSignalHook(EventSignalHook hook) { signalHook.store(hook); }

bool IsEveryWorkerIdle() {
  auto& registry = Registry();
  std::lock_guard lock(registry.mutex);
  if (registry.announced > 0) return false;
  for (const WorkerRecord* w : registry.workers) {
    if (!w->blocked || AnyReadable(w->waitingOn)) return false;
  }
  return true;
}

long LiveEventCount() { return liveEvents.load(); }

}  // namespace platform

HANDLE CreateEvent() { return std::make_shared<platform::Event>(); }

bool SetEvent(const HANDLE& event) {
  if (!event) return false;
  event->Set();
  return true;
}

void CloseHandle(HANDLE& event) { event.reset(); }

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles,
                                platform::MessageQueue& queue, DWORD timeoutMs) {
  if (count > MAXIMUM_WAIT_OBJECTS - 1) return WAIT_FAILED;
  std::vector<pollfd> fds;
  fds.reserve(count + 1);
  for (DWORD i = 0; i < count; ++i) {
    if (!handles[i]) return WAIT_FAILED;
    fds.push_back({handles[i]->Fd(), POLLIN, 0});
  }
  fds.push_back({queue.Signal().Fd(), POLLIN, 0});
  const int timeout = timeoutMs == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(timeoutMs, 1u << 30));
  for (;;) {
    platform::MarkBlocked(fds);
    int n = ::poll(fds.data(), fds.size(), timeout);
    // Running again before anything is consumed, so that an idle check never
    // sees this worker blocked while it holds a signal it has taken.
    platform::MarkRunning();
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return WAIT_FAILED;
    for (const auto& p : fds) {
      if (p.revents & (POLLNVAL | POLLERR)) return WAIT_FAILED;  // else a busy loop
    }
    for (DWORD i = 0; i < count; ++i) {
      // Another waiter may have taken an auto-reset signal first.
      if ((fds[i].revents & POLLIN) && handles[i]->TryConsume()) return i;
    }
    if (fds[count].revents & POLLIN) {
      // The queue's signal is consumed by Peek, not here.
      if (queue.Signal().IsSignalled()) return count;
    }
    for (auto& p : fds) p.revents = 0;
  }
}

#include "platform/Event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <system_error>
#include <vector>

namespace platform {
namespace {

std::atomic<long> liveEvents{0};
std::atomic<EventSignalHook> signalHook{nullptr};
std::atomic<WorkerObserver*> workerObserver{nullptr};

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

void SetEventSignalHook(EventSignalHook hook) { signalHook.store(hook); }

WorkerObserver* SetWorkerObserver(WorkerObserver* observer) {
  return workerObserver.exchange(observer);
}

WorkerObserver* CurrentWorkerObserver() { return workerObserver.load(std::memory_order_acquire); }

long LiveEventCount() { return liveEvents.load(); }

}  // namespace platform

HANDLE CreateEvent() { return std::make_shared<platform::Event>(); }

bool SetEvent(const HANDLE& event) {
  if (!event) return false;
  event->Set();
  return true;
}

void CloseHandle(HANDLE& event) { event.reset(); }

namespace {

using WaitClock = std::chrono::steady_clock;

// Milliseconds left until the deadline, rounded up, for poll; -1 without one.
int PollTimeout(const std::optional<WaitClock::time_point>& deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - WaitClock::now());
  return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1 << 30));
}

// One poll, told to the observer: it must never see the worker blocked while
// the worker holds a signal it has taken, so "running" comes before anything
// is consumed.
int ObservedPoll(std::vector<pollfd>& fds, int timeout) {
  auto* observer = platform::CurrentWorkerObserver();
  if (!observer) return ::poll(fds.data(), fds.size(), timeout);
  std::vector<int> watched;
  for (const auto& p : fds) watched.push_back(p.fd);
  observer->Blocking(watched.data(), watched.size());
  const int n = ::poll(fds.data(), fds.size(), timeout);
  const int error = errno;
  observer->Woken();
  errno = error;
  return n;
}

}  // namespace

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, platform::MessageQueue& queue,
                                DWORD timeoutMs) {
  if (count > MAXIMUM_WAIT_OBJECTS - 1) return WAIT_FAILED;
  std::vector<pollfd> fds;
  fds.reserve(count + 1);
  for (DWORD i = 0; i < count; ++i) {
    if (!handles[i]) return WAIT_FAILED;
    fds.push_back({handles[i]->Fd(), POLLIN, 0});
  }
  fds.push_back({queue.Signal().Fd(), POLLIN, 0});
  // A deadline, not a timeout per poll: an interrupted poll, or a signal
  // another waiter took first, must not start the bound afresh.
  std::optional<WaitClock::time_point> deadline;
  if (timeoutMs != INFINITE) deadline = WaitClock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const int n = ObservedPoll(fds, PollTimeout(deadline));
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

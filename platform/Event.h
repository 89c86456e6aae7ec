#pragma once
// Auto-reset events, a worker's message queue, and the wait for any of them.
// Events are eventfds: signalling is one write, safe from any thread,
// including the sound output's mixer thread.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/WinTypes.h"

namespace platform {

class Event {
 public:
  Event();
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();                // any thread
  bool TryConsume();         // resets; true when it was signalled. Any thread.
  bool IsSignalled() const;  // looks without consuming
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// Win32-style message. Only the message number matters to the program.
struct MSG {
  std::uint32_t message = 0;
};
constexpr std::uint32_t WM_QUIT = 0x0012;

// A worker thread's own message queue. Post from any thread; peek from the owner.
class MessageQueue {
 public:
  void Post(const MSG& msg);
  bool Peek(MSG& msg);  // takes the oldest message out; false when empty
  const Event& Signal() const { return signal_; }

 private:
  std::mutex mutex_;  // guards queue_
  std::deque<MSG> queue_;
  Event signal_;  // signalled while queue_ is not empty
};

// Told what the workers do: when one is announced, starts, ends, and when
// it enters and leaves a wait. Test support installs one to know when every
// worker sits idle; a benchmark times the wake-ups. Without one, a wait
// takes no lock.
class WorkerObserver {
 public:
  virtual ~WorkerObserver() = default;
  virtual void Announced() = 0;  // the creator, before the thread starts
  virtual void Withdrawn() = 0;  // the creator: the thread could not start
  virtual void Started() = 0;    // the worker, first; its announcement ends
  virtual void Ended() = 0;      // the worker, last
  // The worker is about to block polling these descriptors, and is running
  // again, before it consumes anything.
  virtual void Blocking(const int* fds, std::size_t count) = 0;
  virtual void Woken() = 0;
};
// Installs the observer; returns the one before. Install before the first
// worker starts and keep it (and the one before) for the process's life.
WorkerObserver* SetWorkerObserver(WorkerObserver* observer);
WorkerObserver* CurrentWorkerObserver();  // any thread; null when none

// A measuring hook: called in the signalling thread on every Event::Set.
// Benchmarks only; install it before any event is used, remove it after.
using EventSignalHook = void (*)(const Event* event);
void SetEventSignalHook(EventSignalHook hook);

// Number of events that exist now (for leak checks).
long LiveEventCount();

}  // namespace platform

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;  // 63 handles + the message queue

HANDLE CreateEvent();                // auto-reset, not signalled, unnamed
bool SetEvent(const HANDLE& event);  // false for a null handle
void CloseHandle(HANDLE& event);     // drops this holder's reference

// Waits until one of the first `count` handles is signalled (returns the
// lowest such index and resets that event) or a message waits in `queue`
// (returns count). Returns WAIT_FAILED for more than 63 handles, a null
// handle, or a failing system wait. timeoutMs is INFINITE or a bound after
// which WAIT_FAILED comes back; the bound holds from the call, whatever
// interrupts the wait or takes a signal from it meanwhile.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, platform::MessageQueue& queue,
                                DWORD timeoutMs);

#pragma once
// A worker thread object: a terminate flag, an optional self-freeing end,
// the synchronized call into the main thread, and its own message queue.
//
// Lifetime. A thread that frees itself keeps itself alive through a shared
// reference while its body runs and drops it when the body returns; others
// may hold shared or weak references and stay safe after the worker ended.
// A thread that does not free itself belongs to its creator; a derived
// class whose body uses its own members terminates and waits for the
// worker (Terminate, WaitFor) in its own destructor.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/Component.h"
#include "platform/Event.h"

namespace platform {

class TThread : public TObject, public std::enable_shared_from_this<TThread> {
 public:
  TThread();
  ~TThread() override;
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  // Main thread, once, after construction is complete. A self-freeing
  // thread not yet held by a shared_ptr is adopted by one here.
  void Start();

  void Terminate();                     // any thread
  bool Terminated() const;              // any thread
  void SetFreeOnTerminate(bool value);  // before Start
  bool FreeOnTerminate() const { return freeOnTerminate_; }

  // Any thread: posts a message into the worker's queue (WM_QUIT and such).
  void PostThreadMessage(std::uint32_t message);

  // Creator of a thread that does not free itself: waits for the body's end.
  void WaitFor();

 protected:
  virtual void Execute() = 0;  // the worker's body

  // Worker: runs step in the main thread and blocks until it has run; an
  // exception of the step is rethrown here. When the synchronizer is closed
  // or missing the step does not run, the thread is terminated (nobody will
  // serve it again) and the result is false.
  bool Synchronize(const std::function<void()>& step);

  MessageQueue& Queue() { return queue_; }  // worker reads, anyone posts

 private:
  static void Run(TThread* self, std::shared_ptr<TThread> keepAlive);

  std::atomic<bool> terminated_{false};
  bool freeOnTerminate_ = false;  // main thread, before Start
  MessageQueue queue_;            // thread-safe
  std::thread worker_;            // joinable only for threads that do not free themselves
};

// Threads whose body has not ended yet, across the process.
int LiveThreadCount();
// Waits up to bound for every thread body to end; true when none is left.
// For a clean process exit after the synchronizer was closed.
bool WaitForThreadsToEnd(std::chrono::milliseconds bound);

}  // namespace platform

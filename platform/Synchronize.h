#pragma once
// The synchronized call: a worker hands a step to the main thread and stays
// blocked until the step has run there. The main-thread side is pluggable:
// the Qt event loop in the program (platform/qt/QtSynchronizer.h), a queue
// that the test pumps in tests (testsupport/TestSynchronizer.h).
//
// At program end the synchronizer is closed: steps still queued, and every
// later call, return to their worker without running, so a worker blocked
// in a call never holds up the exit and never reaches freed state.
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class Synchronizer {
 public:
  Synchronizer();  // the constructing thread becomes the main thread
  virtual ~Synchronizer();
  Synchronizer(const Synchronizer&) = delete;
  Synchronizer& operator=(const Synchronizer&) = delete;

  // Any thread. Runs step in the main thread and returns true once it has
  // run; an exception of the step is rethrown here. Returns false, the step
  // not run, when the synchronizer is (or becomes) closed first. Called in
  // the main thread itself, the step runs at once.
  bool Call(const std::function<void()>& step);

  // Main thread: refuses every queued and later step. Idempotent.
  void Close();
  bool IsClosed() const;

  // One handed-over step; shared by the waiting worker and the queue.
  class PendingStep;

 protected:
  // Any thread: arrange for Run(step) to happen in the main thread.
  // False when that is impossible; the step then comes back unrun.
  virtual bool Post(const std::shared_ptr<PendingStep>& step) = 0;
  // Main thread: runs the step unless it was dropped meanwhile; true when
  // it ran.
  static bool Run(const std::shared_ptr<PendingStep>& step);

 private:
  void Forget(const std::shared_ptr<PendingStep>& step);

  std::thread::id mainThread_;  // immutable
  mutable std::mutex mutex_;    // guards closed_ and outstanding_
  bool closed_ = false;
  std::vector<std::shared_ptr<PendingStep>> outstanding_;
};

// Installs the synchronizer that TThread::Synchronize uses; returns the one
// before. Main thread. Without one, synchronized calls come back unrun.
std::shared_ptr<Synchronizer> SetSynchronizer(std::shared_ptr<Synchronizer> synchronizer);
std::shared_ptr<Synchronizer> CurrentSynchronizer();  // any thread

}  // namespace platform

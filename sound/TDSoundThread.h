#pragma once
// The notification thread of a sound device. The worker only waits on its
// wake event, the position events of the playing buffers that have a
// handler, and its message queue; every piece of work (rebuilding the wait
// list, delivering a notification) runs as a synchronized step in the main
// thread while the worker stays blocked, so engine state needs no lock.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Thread.h"

class TDSoundBuffer;

class TDSoundThread : public platform::TThread {
 public:
  // Main thread: builds the thread, its first wait list and starts the
  // worker. The worker holds the only owning reference; it frees the
  // object when its loop ends.
  static std::shared_ptr<TDSoundThread> Create();
  ~TDSoundThread() override;

  // Main thread or the worker: sets Terminated and wakes the worker; does
  // not wait for it.
  void Shutdown();
  // Main thread, inside a step of this thread (or before it starts).
  void RebuildWaitList();
  void DispatchNotification();
  // Main thread: the buffer is being destroyed; a pending signal of it is
  // dropped instead of reaching freed memory.
  void ForgetBuffer(TDSoundBuffer* buffer);

  // Written by the worker before it hands a step over; read in that step.
  std::int32_t SignalledIndex = 0;
  HANDLE WakeEvent;  // set at construction; signalled from any thread
  // Main thread, before the worker starts and inside its steps; the worker
  // reads Handles only while no step runs. Holding the events here keeps
  // them valid even when their buffer has closed them meanwhile.
  std::vector<HANDLE> Handles;
  std::vector<platform::TObject*> Owners;  // main thread only; null = forgotten

  static constexpr std::size_t MaxHandles = 63;
  // Failed waits in a row after which the worker gives up and ends.
  static constexpr int MaxWaitFailures = 10;

 protected:
  void Execute() override;

 private:
  TDSoundThread();
  void RunStep(void (TDSoundThread::*step)());
  void ReportStepFailure(const std::string& text);
  void Show(const std::string& text);
  void PumpMessages();
  // After the n-th failed wait in a row: true when the worker should wait
  // again (after a pause that grows with n and a fresh wait list), false
  // when it has shown the failure and must end.
  bool RecoverFromWaitFailure(int failures);
  void PauseWorker(std::chrono::milliseconds pause);

  TDSoundBuffer* dispatchTarget_ = nullptr;  // main thread, during a dispatch
  bool failureShown_ = false;                // worker only
  std::mutex pauseMutex_;                    // a leaf; guards nothing but the wake-up
  std::condition_variable pauseWake_;        // Shutdown ends a pause at once
};

#pragma once
// Whether every worker thread sits idle in its wait: the registry behind
// TestSynchronizer::PumpUntilQuiet. It observes the workers through
// platform's WorkerObserver hook, installed before main runs in every
// program that links it, so the program itself pays nothing for it.
namespace platform {

// True when every registered worker sits in MsgWaitForMultipleObjects with
// none of its handles signalled and no message waiting: nothing will happen
// until someone signals. Tests use it to know a step of the clock has settled.
bool IsEveryWorkerIdle();

// A thread that is not a TThread registers here as a worker while the scope
// lives; TThread's workers are registered through the hook.
class WorkerActivityScope {
 public:
  // announced: the creator called AnnounceWorker for this thread; the
  // announcement ends when the scope registers.
  explicit WorkerActivityScope(bool announced = false);
  ~WorkerActivityScope();
  WorkerActivityScope(const WorkerActivityScope&) = delete;
  WorkerActivityScope& operator=(const WorkerActivityScope&) = delete;
};

// Called by the creator of a worker before the thread starts, so that a
// worker that exists but has not registered yet never counts as idle.
void AnnounceWorker();
// Takes an announcement back when the thread could not be started.
void WithdrawWorker();

}  // namespace platform

#include "sound/TDSoundThread.h"

#include <exception>
#include <iostream>

#include "platform/MessageHook.h"
#include "sound/TDSound.h"
#include "sound/TDSoundBuffer.h"

std::shared_ptr<TDSoundThread> TDSoundThread::Create() {
  std::shared_ptr<TDSoundThread> thread(new TDSoundThread());
  thread->Start();
  return thread;
}

TDSoundThread::TDSoundThread() : WakeEvent(CreateEvent()) {
  SetFreeOnTerminate(true);
  RebuildWaitList();
}

TDSoundThread::~TDSoundThread() { CloseHandle(WakeEvent); }

void TDSoundThread::Shutdown() {
  Terminate();
  SetEvent(WakeEvent);
  { std::lock_guard lock(pauseMutex_); }  // a pausing worker has seen Terminated or waits now
  pauseWake_.notify_all();
}

void TDSoundThread::Execute() {
  int failures = 0;  // failed waits in a row
  while (!Terminated()) {
    const auto count = static_cast<DWORD>(Handles.size());
    const DWORD result = MsgWaitForMultipleObjects(count, Handles.data(), Queue(), INFINITE);
    if (result == WAIT_FAILED) {
      if (!RecoverFromWaitFailure(++failures)) return;
      continue;
    }
    failures = 0;
    if (result < count) {
      SignalledIndex = static_cast<std::int32_t>(result);
      if (!Terminated()) {
        RunStep(result > 0 ? &TDSoundThread::DispatchNotification
                           : &TDSoundThread::RebuildWaitList);
      }
    } else {
      PumpMessages();
    }
  }
}

// A wait fails at once every time while its cause lasts; retrying at full
// speed would hand the main thread a rebuild step in a tight loop.
bool TDSoundThread::RecoverFromWaitFailure(int failures) {
  if (failures >= MaxWaitFailures) {
    std::cerr << platform::ApplicationTitle() << ": waiting for sound notifications failed "
              << failures << " times in a row; the notification thread ends\n";
    Show("Fehler beim Warten auf die Benachrichtigungen des Soundgeräts.");
    Terminate();
    return false;
  }
  // The first retry comes at once, the later ones after 1, 2, 4 ... ms.
  if (failures > 1) PauseWorker(std::chrono::milliseconds(1 << (failures - 2)));
  // The list may be what fails (a handle gone bad): the next wait uses a fresh one.
  if (!Terminated()) RunStep(&TDSoundThread::RebuildWaitList);
  return !Terminated();
}

void TDSoundThread::PauseWorker(std::chrono::milliseconds pause) {
  std::unique_lock lock(pauseMutex_);
  pauseWake_.wait_for(lock, pause, [this] { return Terminated(); });
}

void TDSoundThread::PumpMessages() {
  platform::MSG msg;
  // Thread messages have no window to go to; only WM_QUIT means anything.
  while (Queue().Peek(msg)) {
    if (msg.message == platform::WM_QUIT) Shutdown();
  }
}

void TDSoundThread::RunStep(void (TDSoundThread::*step)()) {
  // A failing handler must end neither this worker nor the program.
  try {
    Synchronize([this, step] { (this->*step)(); });
  } catch (const std::exception& e) {
    ReportStepFailure(e.what());
  } catch (...) {
    ReportStepFailure("Unbekannte Ausnahme");
  }
}

void TDSoundThread::ReportStepFailure(const std::string& text) {
  std::cerr << platform::ApplicationTitle() << ": notification handler failed: " << text << '\n';
  if (failureShown_) return;
  failureShown_ = true;  // one box per thread; a failing refill repeats twice a second
  Show(text);
}

void TDSoundThread::Show(const std::string& text) {
  try {
    Synchronize([text] { platform::ShowMessage(text); });
  } catch (...) {
    std::cerr << platform::ApplicationTitle() << ": the failure could not be shown\n";
  }
}

void TDSoundThread::RebuildWaitList() {
  if (Terminated()) return;  // the device may be gone with its buffers
  Handles.clear();
  Owners.clear();
  Handles.push_back(WakeEvent);
  Owners.push_back(this);
  if (!DSoundComponent) return;
  for (TDSoundBuffer* buffer : DSoundComponent->Buffers) {
    // A buffer stopped before any rebuild saw it playing still owes its
    // stop notification; its signalled stop event waits for this list.
    const bool waited = buffer->Playing() || buffer->StopNotificationOwed();
    if (!buffer->OnNotify() || !waited) continue;
    for (const auto& entry : buffer->Notifications) {
      if (Handles.size() >= MaxHandles) {
        // Copied: the handler may replace the module's handler.
        if (auto handler = OnMaxEventsExceeded) handler(this);
        return;
      }
      Handles.push_back(entry->Event);
      Owners.push_back(buffer);
    }
  }
}

void TDSoundThread::DispatchNotification() {
  if (Terminated()) return;  // the device freed its buffers after Shutdown
  const auto index = SignalledIndex;
  if (index <= 0 || static_cast<std::size_t>(index) >= Owners.size()) return;
  auto* buffer = static_cast<TDSoundBuffer*>(Owners[index]);
  if (!buffer) {
    RebuildWaitList();  // a destroyed buffer's events leave the list
    return;
  }
  if (!buffer->OnNotify()) return;
  int k = index - 1;
  while (k >= 0 && Owners[k] == buffer) --k;
  buffer->EventNo = index - k - 1;
  buffer->NotificationDelivered(buffer->EventNo);
  if (!buffer->Playing()) {
    // The rebuild may call OnMaxEventsExceeded, which may free anything.
    dispatchTarget_ = buffer;
    RebuildWaitList();
    const bool gone = Terminated() || dispatchTarget_ != buffer;
    dispatchTarget_ = nullptr;
    if (gone) return;
  }
  // A copy: the handler may free the buffer that holds the original, and
  // with the device this very thread; nothing is touched afterwards.
  auto handler = buffer->OnNotify();
  if (handler) handler(buffer);
}

void TDSoundThread::ForgetBuffer(TDSoundBuffer* buffer) {
  for (auto& owner : Owners) {
    if (owner == buffer) owner = nullptr;
  }
  if (dispatchTarget_ == buffer) dispatchTarget_ = nullptr;
}

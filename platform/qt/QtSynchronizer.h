#pragma once
// The program's synchronized call: each step is posted into the Qt event
// loop of the main thread, so nested loops (modal message boxes) serve it
// too. Closes itself when the application object goes, so a worker never
// waits on a loop that will not run again.
#include <QObject>
#include <memory>

#include "platform/Synchronize.h"

namespace platform::qt {

class QtSynchronizer final : public Synchronizer {
 public:
  QtSynchronizer();  // main thread, with the application object existing
  ~QtSynchronizer() override;

 protected:
  bool Post(const std::shared_ptr<PendingStep>& step) override;  // any thread

 private:
  QObject receiver_;  // lives in the main thread; steps are posted to it
};

// Creates the synchronizer and installs it (platform::SetSynchronizer).
std::shared_ptr<QtSynchronizer> InstallQtSynchronizer();

}  // namespace platform::qt

#pragma once
// What both dialogs that export need of an export on a pool thread: what it
// raises caught there, and its progress shown on a bar of the window.
#include <atomic>
#include <functional>

#include "disc/Export.h"

class QProgressBar;

namespace sonelka {

// The range of a bar that shows progress: per mille.
constexpr int kProgressSteps = 1000;

// Runs the export and catches whatever it raises (lack of memory). Any thread.
disc::ExportReport ExportSafely(const disc::ExportRequest& request,
                                const std::function<bool(double)>& progress);

// The export's progress callback and the user's wish to stop it.
class ExportProgress {
 public:
  // Before a run; main thread.
  void Restart();
  // Any thread: the export ends at its next step and leaves nothing behind.
  void Stop() { stop_ = true; }
  bool Stopped() const { return stop_; }
  // From the export's thread: posts the fraction to the bar when it moves the
  // bar a step (one post a step keeps the event loop light); false once
  // stopped.
  bool Report(QProgressBar* bar, double fraction);

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> shownSteps_{-1};  // the last value posted
};

}  // namespace sonelka

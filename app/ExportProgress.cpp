/*
 * Keeps an export's exceptions from leaving its thread and carries its progress to the bar. The
 * export calls Report as it goes, and the answer tells it whether to go on. Restart must come
 * before each run, since stop flag and last step outlast one.
 */
#include "app/ExportProgress.h"

#include <QMetaObject>
#include <QProgressBar>
#include <exception>
#include <string>

namespace sonelka {

disc::ExportReport ExportSafely(const disc::ExportRequest& request,
                                const std::function<bool(double)>& progress) {
  try {
    return disc::ExportDisc(request, progress);
  } catch (const std::exception& e) {
    disc::ExportReport failed;
    failed.Error = std::string("Der Export ist fehlgeschlagen: ") + e.what();
    return failed;
  } catch (...) {
    disc::ExportReport failed;
    failed.Error = "Der Export ist fehlgeschlagen.";
    return failed;
  }
}

void ExportProgress::Restart() {
  stop_ = false;
  // -1 equals no step from 0 up, so a new run posts even its first 0.
  shownSteps_ = -1;
}

bool ExportProgress::Report(QProgressBar* bar, double fraction) {
  const int steps = static_cast<int>(fraction * kProgressSteps);
  // Fractions 0.5004 and 0.5009 both give step 500, so the second posts nothing.
  if (shownSteps_.exchange(steps) != steps) {
    QMetaObject::invokeMethod(
        bar, [bar, steps] { bar->setValue(steps); }, Qt::QueuedConnection);
  }
  return !stop_;
}

}  // namespace sonelka

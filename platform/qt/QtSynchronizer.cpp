#include "platform/qt/QtSynchronizer.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace platform::qt {

QtSynchronizer::QtSynchronizer() {
  if (auto* app = QCoreApplication::instance()) {
    // Close touches no Qt state, so it is safe at this late point.
    QObject::connect(app, &QObject::destroyed, &receiver_, [this] { Close(); });
  }
}

// Closing first: steps still posted to receiver_ are dropped with it and
// their workers must not wait for them.
QtSynchronizer::~QtSynchronizer() { Close(); }

bool QtSynchronizer::Post(const std::shared_ptr<PendingStep>& step) {
  if (IsClosed() || !QCoreApplication::instance()) return false;
  return QMetaObject::invokeMethod(
      &receiver_, [step] { Run(step); }, Qt::QueuedConnection);
}

std::shared_ptr<QtSynchronizer> InstallQtSynchronizer() {
  auto synchronizer = std::make_shared<QtSynchronizer>();
  SetSynchronizer(synchronizer);
  return synchronizer;
}

}  // namespace platform::qt

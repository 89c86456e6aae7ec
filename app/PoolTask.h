#pragma once
// Work for the pool whose result the main thread takes: the one way the
// window's dialogs and lists run files off its thread. Nothing raised on the
// pool thread leaves it (work that needs a fallback result catches itself;
// otherwise nothing is delivered), and what deliver raises is shown as a
// handler's failure is. A result that cannot even be posted for lack of
// memory is lost. The receiver must outlive the task: its owner waits for
// the pool (QThreadPool::waitForDone, or the pool's destructor) before it
// goes.
#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <utility>

#include "platform/qt/QtMessageBox.h"

namespace sonelka {

// after() runs on the pool thread once the result is posted, or lost.
template <typename Work, typename Deliver, typename After>
void RunOnPool(QThreadPool& pool, QObject* receiver, Work work, Deliver deliver, After after) {
  pool.start([receiver, work = std::move(work), deliver = std::move(deliver),
              after = std::move(after)]() mutable {
    try {
      auto result = work();
      QMetaObject::invokeMethod(
          receiver,
          [deliver = std::move(deliver), result = std::move(result)]() mutable {
            platform::qt::RunHandler([&] { deliver(std::move(result)); });
          },
          Qt::QueuedConnection);
    } catch (...) {
      // Nothing may leave a pool thread.
    }
    after();
  });
}

template <typename Work, typename Deliver>
void RunOnPool(QThreadPool& pool, QObject* receiver, Work work, Deliver deliver) {
  RunOnPool(pool, receiver, std::move(work), std::move(deliver), [] {});
}

}  // namespace sonelka

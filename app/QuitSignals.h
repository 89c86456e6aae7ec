#pragma once
// SIGTERM and SIGINT as a polite close: the action runs in the main thread,
// from the event loop, as if the user had closed the window (as desktops do
// at logout). One instance at a time; the signals' former handling comes
// back when it goes.
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace sonelka {

class QuitSignals : public QObject {
 public:
  explicit QuitSignals(std::function<void()> onSignal, QObject* parent = nullptr);
  ~QuitSignals() override;

 private:
  void Drain();

  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace sonelka

#pragma once
// SIGTERM and SIGINT as a polite close: the action runs in the main thread,
// from the event loop, as if the user had closed the window (as desktops do
// at logout). One instance at a time; the signals' former handling comes
// back when it goes.
#include <QObject>
#include <functional>

class QSocketNotifier;

class TQuitSignals : public QObject {
 public:
  explicit TQuitSignals(std::function<void()> onSignal, QObject* parent = nullptr);
  ~TQuitSignals() override;

 private:
  void Drain();

  std::function<void()> onSignal_;
  QSocketNotifier* notifier_ = nullptr;
};

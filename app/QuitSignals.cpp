/*
 * Carries a signal into the event loop as one byte: OnQuitSignal writes it to a pipe, the notifier
 * reports it, and Drain empties the pipe and runs the action. The pipe and the former handlers are
 * file-wide because a signal handler gets no object.
 */
#include "app/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "platform/qt/QtMessageBox.h"

namespace sonelka {

namespace {

// The handler may only write: the byte wakes the event loop, which does the rest.
int signalPipe[2] = {-1, -1};
struct sigaction formerTerm, formerInt;

void OnQuitSignal(int) {
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] ssize_t written = write(signalPipe[1], &byte, 1);
  errno = savedErrno;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  // Non-blocking at both ends: a full pipe cannot hang the handler, and Drain's loop ends once the
  // pipe is empty.
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return;  // then the signals keep their default
  notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::Drain);
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, &formerTerm);
  sigaction(SIGINT, &action, &formerInt);
}

QuitSignals::~QuitSignals() {
  if (!notifier_) return;
  // The former handling returns before the pipe closes, so that no later signal writes to a closed
  // descriptor.
  sigaction(SIGTERM, &formerTerm, nullptr);
  sigaction(SIGINT, &formerInt, nullptr);
  delete notifier_;
  close(signalPipe[0]);
  close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}

void QuitSignals::Drain() {
  char bytes[64];
  while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
  }
  platform::qt::RunHandler(onSignal_);
}

}  // namespace sonelka

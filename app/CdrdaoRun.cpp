#include "app/CdrdaoRun.h"

#include <signal.h>

namespace sonelka {

namespace {

// cdrdao finishes the block it writes and unlocks the drive; a stand-still
// past this is ended for good.
constexpr int kGraceMs = 10000;
constexpr int kTailLines = 6;
// At the window's end a run gets less time: the user is leaving.
constexpr int kLastWaitMs = 3000;

}  // namespace

CdrdaoRun::CdrdaoRun(QObject* parent) : QObject(parent) {
  process_.setProcessChannelMode(QProcess::MergedChannels);
  // Cancel asks by SIGINT: a program started from a shell's background job
  // inherits SIGINT ignored, and cdrdao would never hear it. signal() is
  // safe between fork and exec.
  process_.setChildProcessModifier([] { ::signal(SIGINT, SIG_DFL); });
  connect(&process_, &QProcess::readyRead, this, [this] { Read(); });
  connect(&process_, &QProcess::finished, this,
          [this](int code, QProcess::ExitStatus status) { Finished(code, status); });
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) FailedToStart();
  });
  grace_.setSingleShot(true);
  grace_.setInterval(kGraceMs);
  connect(&grace_, &QTimer::timeout, this, [this] { process_.kill(); });
  elapsed_.start();
  clock_ = [this] { return static_cast<double>(elapsed_.elapsed()) / 1000.0; };
}

CdrdaoRun::~CdrdaoRun() {
  if (!Running()) return;
  process_.disconnect(this);
  if (const qint64 pid = process_.processId(); pid > 0) ::kill(static_cast<pid_t>(pid), SIGINT);
  if (!process_.waitForFinished(kLastWaitMs)) {
    process_.kill();
    process_.waitForFinished(-1);
  }
}

void CdrdaoRun::Start(const QString& program, const QStringList& arguments, const QString& folder) {
  if (Running()) return;
  log_ = {};
  left_ = {};
  cancelled_ = false;
  process_.setWorkingDirectory(folder);
  process_.start(program, arguments, QIODevice::ReadOnly);
}

void CdrdaoRun::Cancel() {
  if (!Running() || cancelled_) return;
  cancelled_ = true;
  if (const qint64 pid = process_.processId(); pid > 0) ::kill(static_cast<pid_t>(pid), SIGINT);
  grace_.start();
}

void CdrdaoRun::Read() { Take(log_.Feed(process_.readAll().toStdString())); }

void CdrdaoRun::Take(const std::vector<burn::LogReader::Line>& lines) {
  bool progressed = false;
  for (const auto& line : lines) {
    if (line.Progress) {
      progressed = true;
    } else {
      emit Line(QString::fromLocal8Bit(line.Text));
    }
  }
  if (!progressed) return;
  const double fraction = log_.LastWrote()->Fraction();
  left_.Observe(fraction, clock_());
  emit Progressed(fraction, left_.Seconds().value_or(-1.0));
}

void CdrdaoRun::Finished(int exitCode, QProcess::ExitStatus status) {
  grace_.stop();
  Take(log_.Feed(process_.readAll().toStdString()));
  Take(log_.Finish());
  Outcome outcome;
  outcome.Cancelled = cancelled_;
  outcome.Ok = !cancelled_ && status == QProcess::NormalExit && exitCode == 0;
  for (const std::string& line : log_.Tail(kTailLines))
    outcome.Tail << QString::fromLocal8Bit(line);
  if (!outcome.Ok && !outcome.Cancelled) {
    outcome.Why = status == QProcess::NormalExit
                      ? QString("cdrdao hat mit dem Fehlercode %1 geendet.").arg(exitCode)
                      : QString("cdrdao ist abgestürzt.");
  }
  emit Ended(outcome);
}

void CdrdaoRun::FailedToStart() {
  Outcome outcome;
  outcome.Why = "cdrdao kann nicht gestartet werden: " + process_.errorString();
  emit Ended(outcome);
}

}  // namespace sonelka

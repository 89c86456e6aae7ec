#pragma once
// One run of cdrdao (simulate or write) as a process of its own, started
// with an argument list, its output read as it comes: the lines for the
// log, the progress with the time left, and at the end whether it worked
// and its last lines. Cancel asks cdrdao to stop by its process id (SIGINT,
// as its "hit CTRL-C to abort" asks) and ends it for good (SIGKILL) if it
// has not stopped after a grace period. Main thread only.
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "burn/CdrdaoOutput.h"

namespace sonelka {

class CdrdaoRun : public QObject {
  Q_OBJECT

 public:
  explicit CdrdaoRun(QObject* parent = nullptr);
  // Ends a run under way and waits for the process.
  ~CdrdaoRun() override;

  // Seconds since any fixed start, for the time left (tests drive it).
  void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }

  void Start(const QString& program, const QStringList& arguments, const QString& folder);
  void Cancel();
  bool Running() const { return process_.state() != QProcess::NotRunning; }

  struct Outcome {
    bool Ok = false;
    bool Cancelled = false;
    QString Why;       // German, when not Ok and not Cancelled
    QStringList Tail;  // cdrdao's last lines
  };

 signals:
  void Line(const QString& text);
  // fraction in [0, 1]; secondsLeft below 0 while unknown.
  void Progressed(double fraction, double secondsLeft);
  void Ended(const sonelka::CdrdaoRun::Outcome& outcome);

 private:
  void Read();
  void Take(const std::vector<burn::LogReader::Line>& lines);
  void Finished(int exitCode, QProcess::ExitStatus status);
  void FailedToStart();

  QProcess process_;
  burn::LogReader log_;
  burn::TimeLeft left_;
  QElapsedTimer elapsed_;
  std::function<double()> clock_;
  QTimer grace_;  // after Cancel: then it is killed
  bool cancelled_ = false;
};

}  // namespace sonelka

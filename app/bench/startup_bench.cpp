// The real program's start, timed: the program's own entry runs unchanged,
// and once its event loop turns for the first time (the window has been
// shown and activated) this prints the time since SONELKA_BENCH_T0 (the
// launcher's CLOCK_REALTIME in nanoseconds, taken just before it started
// this process) and closes the window as a user would.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/Program.h"
#include "app/QelMMP2.h"

namespace {

double MsSinceLaunch() {
  const char* t0 = std::getenv("SONELKA_BENCH_T0");
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const double nowNs = static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
  return t0 ? (nowNs - std::atof(t0)) / 1e6 : -1;
}

void WhenTheLoopFirstTurns() {
  QTimer::singleShot(0, [] {
    std::printf("startup_ms=%.1f\n", MsSinceLaunch());
    std::fflush(stdout);
    if (Form1) Form1->close();
  });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(WhenTheLoopFirstTurns)

int main(int argc, char** argv) { return sonelka::RunProgram(argc, argv); }

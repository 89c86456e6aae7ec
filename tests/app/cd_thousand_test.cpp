// A thousand titles dropped at once: every length becomes known while the
// window keeps serving its event loop. Prints how long that takes; the
// figures are for reading, not for passing.
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "cd_fixture.h"

namespace cd {
namespace {

TEST_F(CdWindowTest, AThousandTitlesAreReadWhileTheWindowStaysResponsive) {
  constexpr int kTitles = 1000;
  QList<QUrl> urls;
  for (int i = 0; i < kTitles; ++i) {
    const QString name = QString("%1.wav").arg(i, 4, 10, QChar('0'));
    WriteCdTitle(name, 75);
    urls << QUrl::fromLocalFile(Music(name));
  }
  Open();

  // The longest time the event loop did not turn, measured by a timer that
  // fires whenever the loop is free.
  QElapsedTimer sinceTick;
  qint64 longestStall = 0;
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout,
                   [&] { longestStall = std::max(longestStall, sinceTick.restart()); });

  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(Drop(urls));
  const qint64 dropMs = clock.elapsed();
  ASSERT_EQ(form_->ListBox1->count(), kTitles);

  sinceTick.start();
  ticker.start();
  ASSERT_TRUE(WaitForReads());
  const qint64 knownMs = clock.elapsed();
  ticker.stop();

  for (int row = 0; row < kTitles; ++row) {
    ASSERT_TRUE(ToolTipOf(row).endsWith("\n0:01, 44.100 Hz, 16 Bit, Stereo")) << row;
  }
  // A second each, 999 pauses of two and the lead-in.
  EXPECT_EQ(TotalText(), "50:00 / 74:00");
  std::printf(
      "[ figures  ] %d titles: drop handled in %lld ms, every tooltip known after %lld ms, "
      "longest the event loop stood still after the drop %lld ms\n",
      kTitles, static_cast<long long>(dropMs), static_cast<long long>(knownMs),
      static_cast<long long>(longestStall));
}

}  // namespace
}  // namespace cd

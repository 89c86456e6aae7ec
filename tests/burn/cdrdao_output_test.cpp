// Reading cdrdao's output: the drive list, progress lines split anyhow,
// the last lines of a failure, and the time left.
#include <gtest/gtest.h>

#include "burn/CdrdaoOutput.h"

namespace burn {
namespace {

// Eight lines give four drives. The banner and the error are dropped, as are the line with no
// device before the colon and the one with only two fields.
TEST(ParseDrivesTest, DrivesAmongTheBannerAndErrors) {
  const std::string output =
      "Cdrdao version 1.2.4 - (C) Andreas Mueller <andreas@daneb.de>\n"
      "ERROR: Unable to access sysfs filesystem at /sys/bus/scsi/devices\n"
      "/dev/sr0 : HL-DT-ST, DVD-RAM GH22NS50, TN01\r\n"
      "ATA:1,0,0 : TSSTcorp  , CDDVDW SH-224DB ,SB00, x\n"
      "1,0,0 : PLEXTOR , CD-R   PX-W4824A, 1.07\n"
      " : no, device, here\n"
      "/dev/sr1 : only, two\n"
      "/dev/sr2 : , , \n";
  const std::vector<Drive> drives = ParseDrives(output);
  ASSERT_EQ(drives.size(), 4u);
  // The label joins vendor, model and device; the revision is kept apart, here without the
  // carriage return that ended its line.
  EXPECT_EQ(DriveLabel(drives[0]), "HL-DT-ST DVD-RAM GH22NS50 (/dev/sr0)");
  EXPECT_EQ(drives[0].Revision, "TN01");
  // The last ", " ends the model: a comma inside it stays.
  EXPECT_EQ(drives[1].Device, "ATA:1,0,0");
  EXPECT_EQ(drives[1].Model, "CDDVDW SH-224DB ,SB00");
  EXPECT_EQ(drives[1].Revision, "x");
  EXPECT_EQ(DriveLabel(drives[2]), "PLEXTOR CD-R   PX-W4824A (1,0,0)");
  // Empty fields still make a drive, and its label shrinks to the device alone, without brackets.
  EXPECT_EQ(DriveLabel(drives[3]), "/dev/sr2");
  EXPECT_TRUE(ParseDrives("").empty());
}

// Accepted lines need both numbers and the closing full stop, with or without the buffer part in
// brackets.
TEST(ParseWroteTest, TheThreeFormsAndNearMisses) {
  struct Case {
    const char* Line;
    std::optional<std::pair<std::int64_t, std::int64_t>> Expected;
  };
  // The thirteen-digit count would fit into 64 bits but is refused all the same. A leading blank
  // is enough to reject a line too.
  const Case cases[] = {
      {"Wrote 12 of 345 MB (Buffers 100%  98%).", std::pair{12, 345}},
      {"Wrote 0 of 700 MB (Buffer  99%).", std::pair{0, 700}},
      {"Wrote 700 of 700 MB.", std::pair{700, 700}},
      {"Wrote 123456 blocks. Buffer fill min 95%/max 100%.", std::nullopt},
      {"Wrote 12 of MB.", std::nullopt},
      {"Wrote 12 of 345 MB", std::nullopt},
      {"Wrote -1 of 345 MB.", std::nullopt},
      {"Wrote 9999999999999 of 1 MB.", std::nullopt},
      {" Wrote 1 of 2 MB.", std::nullopt},
      {"Read 1 of 2 MB (Buffer 100%).", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto wrote = ParseWrote(c.Line);
    // Both sides must agree before c.Expected is dereferenced below.
    ASSERT_EQ(wrote.has_value(), c.Expected.has_value()) << c.Line;
    if (wrote) {
      EXPECT_EQ(wrote->DoneMb, c.Expected->first) << c.Line;
      EXPECT_EQ(wrote->TotalMb, c.Expected->second) << c.Line;
    }
  }
  // 35 of 350 is 0.1. A total of zero gives 0 instead of a division by zero, and 400 of 350 is
  // held at 1.
  EXPECT_DOUBLE_EQ((Wrote{35, 350}.Fraction()), 0.1);
  EXPECT_DOUBLE_EQ((Wrote{5, 0}.Fraction()), 0.0);
  EXPECT_DOUBLE_EQ((Wrote{400, 350}.Fraction()), 1.0);
  EXPECT_EQ(ParseTrack("Writing track 07 (mode AUDIO/AUDIO )..."), 7);
  EXPECT_EQ(ParseTrack("Writing track xx"), std::nullopt);
  // A third digit makes the line no track line; it is not cut down to track 10.
  EXPECT_EQ(ParseTrack("Writing track 100 (mode AUDIO/AUDIO )..."), std::nullopt);
}

// The same output in pieces of every size gives the same lines.
TEST(LogReaderTest, LinesDoNotDependOnHowTheOutputIsCut) {
  const std::string output =
      "Starting write at speed 8...\n\nWriting track 01 (mode AUDIO/AUDIO )...\n"
      "Wrote 1 of 20 MB (Buffers 100%  99%).\rWrote 2 of 20 MB (Buffers 100%  99%).\r"
      "Writing track 02 (mode AUDIO/AUDIO )...\r\nWrote 20 of 20 MB.\r\n"
      "Flushing cache...\nERROR: no medium";
  // At size 1 each carriage return and its line feed arrive in separate calls, which must still
  // give one line end. At the full size everything arrives in one call.
  for (std::size_t size = 1; size <= output.size(); ++size) {
    LogReader reader;
    std::vector<std::string> kept;
    int progress = 0;
    for (std::size_t at = 0; at < output.size(); at += size) {
      // substr shortens the last piece by itself when fewer than size bytes remain.
      for (const auto& line : reader.Feed(std::string_view(output).substr(at, size))) {
        if (line.Progress) {
          ++progress;
        } else {
          kept.push_back(line.Text);
        }
      }
    }
    // The error text has no line end, so Feed holds it back and only Finish delivers it as the
    // fifth line. The empty line after the first one is never reported.
    EXPECT_EQ(kept.size(), 4u) << size;
    for (const auto& line : reader.Finish()) kept.push_back(line.Text);
    EXPECT_EQ(progress, 3) << size;
    EXPECT_EQ(kept, (std::vector<std::string>{"Starting write at speed 8...",
                                              "Writing track 01 (mode AUDIO/AUDIO )...",
                                              "Writing track 02 (mode AUDIO/AUDIO )...",
                                              "Flushing cache...", "ERROR: no medium"}))
        << size;
    EXPECT_EQ(reader.Tail(2), (std::vector<std::string>{"Flushing cache...", "ERROR: no medium"}));
    // Progress lines are kept out of the tail but still update the last count seen.
    EXPECT_EQ(reader.LastWrote()->DoneMb, 20);
    EXPECT_EQ(reader.Track(), 2);
  }
}

// Without a line end, text is handed out in blocks of 4096 bytes: 10,000 bytes give two blocks,
// and 1808 wait for Finish.
TEST(LogReaderTest, EndlessOutputIsCutAndTheTailStaysShort) {
  LogReader reader;
  const std::vector<LogReader::Line> lines = reader.Feed(std::string(10'000, 'x'));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Text.size(), 4096u);
  EXPECT_EQ(reader.Finish().at(0).Text.size(), 10'000u - 2 * 4096u);
  for (int i = 0; i < 1000; ++i) reader.Feed("line " + std::to_string(i) + "\n");
  const std::vector<std::string> tail = reader.Tail(1000);
  // Asking for 1000 lines gives 64, the most the reader keeps, and the newest is last.
  EXPECT_EQ(tail.size(), 64u);
  EXPECT_EQ(tail.back(), "line 999");
  EXPECT_TRUE(reader.Tail(0).empty());
}

TEST(TimeLeftTest, FromTheRateSinceTheFirstProgress) {
  TimeLeft left;
  EXPECT_EQ(left.Seconds(), std::nullopt);
  // The lead-in took 30 s before any progress: it does not count.
  left.Observe(0.0, 30);
  EXPECT_EQ(left.Seconds(), std::nullopt);
  left.Observe(0.0, 31);
  EXPECT_EQ(left.Seconds(), std::nullopt);
  // The first observation, at 30 s, stays the base even though 31 s also reported zero. A quarter
  // took 10 s, so the whole takes 40 s and 30 s are left.
  left.Observe(0.25, 40);
  EXPECT_DOUBLE_EQ(*left.Seconds(), 30.0);
  left.Observe(1.0, 70);
  EXPECT_DOUBLE_EQ(*left.Seconds(), 0.0);
}

// Fractions round up, so 0.2 s shows as 0:01, and negative times show as zero. Minutes run past 59
// without hours: 3725 s is 62:05. Huge values stop at 144000 minutes.
TEST(ClockTextTest, MinutesAndSecondsRoundedUp) {
  EXPECT_EQ(ClockText(0), "0:00");
  EXPECT_EQ(ClockText(-5), "0:00");
  EXPECT_EQ(ClockText(0.2), "0:01");
  EXPECT_EQ(ClockText(65), "1:05");
  EXPECT_EQ(ClockText(3725), "62:05");
  EXPECT_EQ(ClockText(1e300), "144000:00");
}

}  // namespace
}  // namespace burn

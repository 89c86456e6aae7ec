#pragma once
// What cdrdao says, read: the drives of `cdrdao scanbus` and the progress of
// `cdrdao simulate|write`. cdrdao writes everything to standard error; a
// progress line ends in a carriage return and is overwritten by the next.
// Plain data in, plain data out; any thread.
//
//   scanbus:  "/dev/sr0 : HL-DT-ST, DVD-RAM GH22NS50, TN01"
//             (device " : " vendor ", " model ", " revision; libscg builds
//             name the device "1,0,0" or "ATA:1,0,0")
//   write:    "Writing track 01 (mode AUDIO/AUDIO )..."
//             "Wrote 12 of 345 MB (Buffers 100%  98%).\r"
//             "Wrote 12 of 345 MB (Buffer 100%).\r"  "Wrote 12 of 345 MB.\r"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace burn {

struct Drive {
  std::string Device;  // what --device takes
  std::string Vendor;
  std::string Model;
  std::string Revision;
};

// The drives listed in scanbus's output, in order; every other line (the
// banner, errors) is left out.
std::vector<Drive> ParseDrives(std::string_view output);
// "HL-DT-ST DVD-RAM GH22NS50 (/dev/sr0)".
std::string DriveLabel(const Drive& drive);

// One "Wrote n of m MB" line.
struct Wrote {
  std::int64_t DoneMb = 0;
  std::int64_t TotalMb = 0;
  // DoneMb / TotalMb within [0, 1]; 0 while the total is 0.
  double Fraction() const;
};
std::optional<Wrote> ParseWrote(std::string_view line);
// The track of a "Writing track nn (...)" line.
std::optional<int> ParseTrack(std::string_view line);

// cdrdao's output as it comes, in pieces of any size: split into lines at
// "\n", "\r" or "\r\n". Keeps what it needs to tell the progress and the
// last lines of a failure.
class LogReader {
 public:
  struct Line {
    std::string Text;
    bool Progress = false;  // a "Wrote" line: shown as the bar, not kept
  };

  // The whole lines completed by this piece, in order.
  std::vector<Line> Feed(std::string_view piece);
  // Whatever is left without a line end (at the process's end).
  std::vector<Line> Finish();

  std::optional<Wrote> LastWrote() const { return lastWrote_; }
  int Track() const { return track_; }  // 0 before the first
  // The last count lines that were no progress lines, oldest first.
  std::vector<std::string> Tail(std::size_t count) const;

 private:
  Line Take(std::string text);

  std::string partial_;
  bool afterCr_ = false;  // the last piece ended in "\r"; a "\n" now ends nothing
  std::optional<Wrote> lastWrote_;
  int track_ = 0;
  std::vector<std::string> tail_;  // at most kTailKept
};

// Time left from the progress so far, at the rate since the first progress
// seen. Times in seconds from any fixed start; fed in order.
class TimeLeft {
 public:
  void Observe(double fraction, double seconds);
  // Unknown until the fraction has grown since the first observation.
  std::optional<double> Seconds() const;

 private:
  std::optional<double> firstFraction_;
  double firstSeconds_ = 0;
  double lastFraction_ = 0;
  double lastSeconds_ = 0;
};

// "1:05" for 65 seconds, rounded up; "0:00" below 0.
std::string ClockText(double seconds);

}  // namespace burn

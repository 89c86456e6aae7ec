/*
 * Reads cdrdao's text output by peeling known words and numbers off the front of each line. The
 * process's output goes through LogReader::Feed in the order it arrives, with Finish called once
 * at the end. Both hand completed lines to Take, which files each as progress or as part of the
 * tail. ParseDrives instead takes the whole scanbus output at once. TimeLeft is independent of the
 * reader and works from the fractions and times its caller passes in.
 */
#include "burn/CdrdaoOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace burn {

namespace {

// Lines longer than this are cut: output without line ends cannot grow
// without bound.
constexpr std::size_t kLongestLine = 4096;
// Tail() can return no more lines than this, however many are asked for.
constexpr std::size_t kTailKept = 64;
// More digits than any MB count; keeps the sum below overflow.
constexpr std::size_t kMostDigits = 12;

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Consumes the prefix only on a match, so calls can be chained with || and the first mismatch ends
// the parse.
bool Skip(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Takes the leading digits off text: "345 MB" gives 345 and leaves " MB". Without a digit, or at a
// thirteenth one, text stays untouched.
std::optional<std::int64_t> Number(std::string_view& text) {
  std::size_t digits = 0;
  std::int64_t value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    if (digits == kMostDigits) return std::nullopt;
    value = value * 10 + (text[digits] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

// "\r\n" yields an extra empty line here, unlike in LogReader, so the callback must tolerate empty
// lines.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
  while (!text.empty()) {
    const auto end = text.find_first_of("\r\n");
    each(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

std::vector<Drive> ParseDrives(std::string_view output) {
  std::vector<Drive> drives;
  ForEachLine(output, [&](std::string_view line) {
    const auto colon = line.find(" : ");
    if (colon == std::string_view::npos) return;
    const std::string_view device = Trimmed(line.substr(0, colon));
    const std::string_view rest = line.substr(colon + 3);
    // The vendor ends at the first comma and the revision starts after the last, so a model that
    // itself contains ", " stays whole. A single comma makes both positions equal and the line is
    // dropped.
    const auto first = rest.find(", ");
    const auto last = rest.rfind(", ");
    if (device.empty() || first == std::string_view::npos || first == last) return;
    drives.push_back({std::string(device), std::string(Trimmed(rest.substr(0, first))),
                      std::string(Trimmed(rest.substr(first + 2, last - first - 2))),
                      std::string(Trimmed(rest.substr(last + 2)))});
  });
  return drives;
}

std::string DriveLabel(const Drive& drive) {
  std::string label = drive.Vendor;
  if (!drive.Model.empty()) label += (label.empty() ? "" : " ") + drive.Model;
  return label.empty() ? drive.Device : label + " (" + drive.Device + ")";
}

double Wrote::Fraction() const {
  if (TotalMb <= 0) return 0;
  return std::clamp(static_cast<double>(DoneMb) / static_cast<double>(TotalMb), 0.0, 1.0);
}

std::optional<Wrote> ParseWrote(std::string_view line) {
  if (!Skip(line, "Wrote ")) return std::nullopt;
  const auto done = Number(line);
  if (!done || !Skip(line, " of ")) return std::nullopt;
  const auto total = Number(line);
  if (!total || !Skip(line, " MB")) return std::nullopt;
  // A line broken off right after "MB" is no progress line; the text must go on in one of the
  // known ways.
  if (!line.starts_with('.') && !line.starts_with(" (Buffer")) return std::nullopt;
  return Wrote{*done, *total};
}

std::optional<int> ParseTrack(std::string_view line) {
  if (!Skip(line, "Writing track ")) return std::nullopt;
  const auto track = Number(line);
  if (!track || *track > 99) return std::nullopt;
  return static_cast<int>(*track);
}

LogReader::Line LogReader::Take(std::string text) {
  Line line{std::move(text), false};
  if (const auto wrote = ParseWrote(line.Text)) {
    lastWrote_ = wrote;
    line.Progress = true;
    return line;
  }
  if (const auto track = ParseTrack(line.Text)) track_ = *track;
  tail_.push_back(line.Text);
  if (tail_.size() > kTailKept) tail_.erase(tail_.begin());
  return line;
}

std::vector<LogReader::Line> LogReader::Feed(std::string_view piece) {
  std::vector<Line> lines;
  for (const char c : piece) {
    // The flag outlives the call, so a "\r" ending one piece and a "\n" opening the next still
    // count as one line end.
    const bool crlf = c == '\n' && afterCr_;
    afterCr_ = c == '\r';
    if (crlf) continue;
    // At the length limit the collected text goes out as a line and c starts the next one. Empty
    // lines are never reported.
    if (c == '\r' || c == '\n' || partial_.size() == kLongestLine) {
      if (!partial_.empty()) lines.push_back(Take(std::exchange(partial_, {})));
      if (c == '\r' || c == '\n') continue;
    }
    partial_ += c;
  }
  return lines;
}

std::vector<LogReader::Line> LogReader::Finish() {
  afterCr_ = false;
  if (partial_.empty()) return {};
  return {Take(std::exchange(partial_, {}))};
}

std::vector<std::string> LogReader::Tail(std::size_t count) const {
  const std::size_t from = tail_.size() > count ? tail_.size() - count : 0;
  return {tail_.begin() + static_cast<std::ptrdiff_t>(from), tail_.end()};
}

void TimeLeft::Observe(double fraction, double seconds) {
  if (!firstFraction_) {
    firstFraction_ = fraction;
    firstSeconds_ = seconds;
  }
  lastFraction_ = fraction;
  lastSeconds_ = seconds;
}

std::optional<double> TimeLeft::Seconds() const {
  if (!firstFraction_) return std::nullopt;
  const double done = lastFraction_ - *firstFraction_;
  const double spent = lastSeconds_ - firstSeconds_;
  if (done <= 0 || spent <= 0) return std::nullopt;
  // From 0.1 at 10 s to 0.3 at 50 s, 0.2 took 40 s, so the remaining 0.7 needs 140 s.
  return std::max(0.0, (1 - lastFraction_) * spent / done);
}

std::string ClockText(double seconds) {
  // Minutes are not folded into hours: 3600 seconds give "60:00".
  const double up = std::ceil(std::max(0.0, seconds));
  // Past a day the figure means nothing; it only has to stay in range.
  const auto whole = static_cast<long long>(std::min(up, 86400.0 * 100));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

}  // namespace burn
